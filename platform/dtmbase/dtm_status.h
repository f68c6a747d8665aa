// What a DTM instance tells its own helpers about itself: its tag (the source of every log line),
// its state, and the channel the frame set with SetCommunication.
#pragma once

#include <string>

#include "com/object.h"
#include "dtmbase/dtm_state.h"
#include "fdt/communication.h"

class IDTMStatus {
 public:
  virtual ~IDTMStatus() = default;
  // The instance's tag (hook slot 9); callable from any thread.
  virtual std::u16string GetTag() = 0;
  virtual DtmState GetState() = 0;
  // The parent channel given by IDtm SetCommunication; empty while none is set.
  virtual com::ComPtr<fdt::IFdtCommunication> GetCommunication() = 0;
  // Moves the DTM state one step along the online road (CommunicationSet, GoingOnline, Online,
  // GoingOffline); answers whether the state is `state` afterwards. A status that cannot change
  // states answers false.
  virtual bool SetState(DtmState state) {
    (void)state;
    return false;
  }
};
