// What a DTM tells its frame and the services it offers its helpers: the notifications, and the
// frame's interfaces with the instance's system tag.
#pragma once

#include <string>

#include "com/object.h"
#include "fdt/frame.h"

// Notifications to the frame. Each is synchronous, may be called from any thread, never raises and
// sends nothing while no frame is known; a failed frame call is logged.
class IDTMNotification {
 public:
  virtual ~IDTMNotification() = default;
  // An empty title is sent as none.
  virtual void SignalProgress(const std::u16string& title, short percent, bool show) = 0;
  virtual void SignalError(const std::u16string& text) = 0;
  // On success first clears the modified-in-device flag and sets the data-set state allDataLoaded.
  virtual void SignalUploadFinished(const std::u16string& invokeId, bool success) = 0;
  virtual void SignalDownloadFinished(const std::u16string& invokeId, bool success) = 0;
  virtual void SignalFunctionChanged() = 0;
  virtual void SignalFunctionFinished(const std::u16string& invokeId, bool success) = 0;
  virtual void SignalPreparedToReleaseCommunication() = 0;
};

// The frame as the DTM's helpers (user dialog, controls) reach it.
class IContainerServices {
 public:
  virtual ~IContainerServices() = default;
  virtual std::u16string GetSystemTag() = 0;
  // Each empty while the frame has not handed over its container or does not offer the interface.
  virtual com::ComPtr<fdt::IFdtContainer> GetFdtContainer() = 0;
  virtual com::ComPtr<fdt::IDtmEvents> GetDtmEvents() = 0;
  virtual com::ComPtr<fdt::IFdtDialog> GetFdtDialog() = 0;
};
