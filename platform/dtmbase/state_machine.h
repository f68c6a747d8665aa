// The DTM state machine: which entry each state accepts, and the observers of state changes.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dtmbase/dtm_state.h"

// The entries the state machine rules on. Conditions (VerifyCondition) are entries too.
enum class DtmEntry {
  PersistInitNew,  // IPersistStreamInit InitNew
  Load,
  Save,
  GetSizeMax,
  IsDirty,
  GetClassID,
  Environment,
  InitNew,  // IDtm InitNew
  Config,
  SetLanguage,
  GetFunctions,
  InvokeFunctionRequest,
  SetCommunication,
  PrepareToReleaseCommunication,
  ReleaseCommunication,
  PrepareToRelease,
  PrepareToDelete,
  GetInformation,
  GetParameters,
  SetParameters,
  ActiveXInformation,
  OnlineParameter,  // the IDtmOnlineParameter condition
  BaseServices,     // IDTMBaseServices of a control
};

// The entry's name for messages ("IDtmOnlineParameter", "IDtm::SetCommunication", ...).
std::u16string DtmEntryName(DtmEntry entry);
bool IsEntryAllowed(DtmEntry entry, DtmState state);
// Raises CBaseException 525 naming the entry and the state when the state does not accept it.
void VerifyEntry(DtmEntry entry, DtmState state);

class IStateObserver {
 public:
  virtual ~IStateObserver() = default;
  // Called with no lock of the state held: on the thread that changed the state or, when another
  // thread was telling of an earlier change at that moment, on that thread right after.
  virtual void OnStateChanged(DtmState left, DtmState entered, const std::u16string& detail) = 0;
};

// Observers registered for every entry into a state, from any state.
class CStateTracker {
 public:
  void Register(IStateObserver& observer, DtmState entered);
  void Unregister(IStateObserver& observer);
  // Tells the observers registered for `entered`; an observer's exception is its own (dropped).
  void Notify(DtmState left, DtmState entered, const std::u16string& detail);

 private:
  std::mutex mutex_;
  std::vector<std::pair<IStateObserver*, DtmState>> observers_;
};
