// CPersistenceManager: the data set of one DTM instance (device type, data-set state, modified-in-
// device flag, repository and registered objects), its stored stream, its dirty state and its
// data-set lock with the frame.
//
// The data set's hold (HoldDataSet) makes a change of several parts one step for a save: a save reads
// every field under it, writes to the frame's stream after it, and then clears only the flags of what
// it wrote and what has not changed since. So a stream holds the data set of one moment, and a value
// stored while the frame's stream is written stays dirty.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "com/hresult.h"
#include "com/stream.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/device_type.h"
#include "dtmbase/persistence/persistence.h"
#include "dtmbase/persistence/persistence_host.h"
#include "dtmbase/persistence/repository.h"

class CPersistenceManager {
 public:
  explicit CPersistenceManager(IPersistenceHost& host);
  CPersistenceManager(const CPersistenceManager&) = delete;
  CPersistenceManager& operator=(const CPersistenceManager&) = delete;

  // Appends an object; the caller keeps it alive as long as the manager. No duplicate check.
  void Register(IPersistence& object);
  std::size_t RegisteredCount() const;
  IRepository& GetRepository() { return repository_; }
  CRepository& Repository() { return repository_; }
  const CRepository& Repository() const { return repository_; }

  bool HasDeviceType() const;
  // Shares the instance's device type (empty when it has none).
  CDeviceType GetDeviceType() const;
  // Makes an independent copy of `deviceType` the instance's (IDtm InitNew).
  void SetDeviceType(const CDeviceType& deviceType);

  std::uint32_t GetDataSetState() const;
  // A changed value is stored, marks the manager dirty and is reported to the host.
  void SetDataSetState(std::uint32_t state);
  bool IsModifiedInDevice() const;
  void SetIsModifiedInDevice(bool modified);

  // IPersistStreamInit. Each checks the DTM state (Save: Configured, GoingOffline, Online,
  // GoingOnline, CommunicationSet; Load: Up, Zombie), logs every failure with its code and text,
  // and answers S_OK or E_FAIL. After a successful Load the caller moves the DTM to ExistingCreated.
  // A Load that fails changes no stored value; only an instance that got its defaults from the
  // init-new hook during this Load keeps them (and the device type), as a new, dirty data set.
  HRESULT WriteToStream(com::IStream& stream, bool clearDirty);
  HRESULT ReadFromStream(com::IStream& stream);
  // The exact byte count the next Save would write (high 32 bits 0); no hooks, no flag changes.
  // On failure E_FAIL and 0.
  HRESULT CalculatePersistSize(std::uint64_t* size);
  bool IsDirty() const;
  // Sets the manager's own flag.
  void SetDirty();

  // Holds the data set against a save's, a size's or a load's reading while the caller changes
  // several of its parts (values, their marks, the data-set state) as one step. For in-memory work
  // only: the holder calls no frame, waits for no device and takes not the data-set lock below
  // (Lock, Unlock, NotifyModified), whose mutex comes first in the lock order.
  std::unique_lock<std::recursive_mutex> HoldDataSet() const { return std::unique_lock(mutex_); }

  // The data-set lock, counted, taken from the frame on the first take. See the .cpp for the rules.
  // Lock order: the lock protocol's mutex before the data set's, so the hooks that Load calls
  // (init-new, state notification) must not take the data-set lock.
  bool Lock();
  bool Unlock();
  // Asks the frame to save when the data set is dirty, taking the lock around the request when it
  // is not held.
  void NotifyModified();
  // The frame took (CDTMBase::_OnLockDataSet) or gave back (_OnUnlockDataSet) the data set.
  void SetFrameHoldsDataSet(bool holds);
  bool IsLockHeld() const;

 private:
  // What a save writes, and what tells afterwards which flags still stand for it.
  struct SavedDataSet;
  // Fields 1 to 9 of the stored stream as they stand, read under the hold.
  SavedDataSet ReadForSave() const;
  // Under the hold: clears the flags of the parts `saved` holds as they still stand.
  void ClearSaved(const SavedDataSet& saved);
  // A change of the manager's own fields (device type, state, modified in device, its flag); with
  // mutex_ held.
  void MarkDirtyLocked();
  void Load(com::IStream& stream);
  void SetStartPosition(com::StreamReader& reader);
  template <std::size_t N>
  bool CheckState(const DtmState (&allowed)[N], const char16_t* operation);
  // The state-notification hook; its exceptions are logged and go no further.
  void CallNotification(int code);
  // A report to the host that must not undo the work it reports: exceptions are logged.
  template <class Call>
  void Report(Call&& call);

  IPersistenceHost& host_;
  mutable std::recursive_mutex mutex_;  // serialises the data set: Load, Save, size, dirty state
  std::vector<IPersistence*> objects_;
  CRepository repository_;
  CDeviceType deviceType_;
  std::uint32_t dataSetState_ = kDataSetDefault;
  bool modifiedInDevice_ = false;
  bool dirty_ = true;
  std::uint64_t changes_ = 0;  // counts MarkDirtyLocked, so a save knows whether its flag still holds

  mutable std::recursive_mutex lockMutex_;  // the data-set lock protocol with the frame
  int lockCount_ = 0;
  bool frameHoldsDataSet_ = false;
};
