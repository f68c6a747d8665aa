// What the persistence manager needs from its DTM: hooks of the device core, the DTM state, the
// frame's data-set lock and events, and the log. CDTMBase implements it.
#pragma once

#include <cstdint>
#include <string>

#include "dtmbase/dtm_state.h"

class CDeviceType;

// Codes of the state-notification hook around Load and Save.
enum PersistenceNotification : int {
  kNotifyLoadDeviceTypeAccepted = 2,  // Load: device type accepted, stored values follow
  kNotifyLoadFinished = 3,            // Load: finished, also after a failure
  kNotifySaveStarting = 4,            // Save: before writing
  kNotifySaveFinished = 5,            // Save: after writing, also after a failure
};

class IPersistenceHost {
 public:
  virtual ~IPersistenceHost() = default;

  virtual DtmState GetDtmState() = 0;

  // Hook slot 2: true accepts the stored device type.
  virtual bool VerifyDeviceType(CDeviceType& deviceType) = 0;
  // Hook slot 8: defaults, registrations and repository of a new data set (Load of an instance that
  // has no device type yet).
  virtual void InitNew(CDeviceType& deviceType) = 0;
  // Hook slot 19 with a PersistenceNotification; exceptions are logged and ignored by the caller.
  virtual void OnStateNotification(int code) = 0;

  // The data-set state or the modified-in-device flag changed: tell the registered controls.
  virtual void OnDataSetStateChanged(std::uint32_t state) = 0;
  virtual void OnModifiedInDeviceChanged(bool modified) = 0;

  // The frame's events (IFdtEvents OnParameterChanged, SaveRequest); failures are the host's to log.
  virtual void SignalParameterChanged() = 0;
  virtual void SignalSaveRequest() = 0;

  // Whether a frame container is there to lock the data set with and to notify.
  virtual bool HasContainer() = 0;
  // The frame's data-set lock: true when granted / released.
  virtual bool LockDataSet() = 0;
  virtual bool UnlockDataSet() = 0;

  virtual void LogError(const std::u16string& text) = 0;
  virtual void LogWarning(const std::u16string& text) = 0;
};
