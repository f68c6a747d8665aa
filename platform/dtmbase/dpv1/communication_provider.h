// Binds a DTM's DP-V1 accesses to the channel the frame set on the DTM.
#pragma once

#include <memory>

#include "com/object.h"
#include "fdt/communication.h"

class IDTMStatus;

class CCommunicationProvider {
 public:
  class Impl;

  CCommunicationProvider();
  ~CCommunicationProvider();
  CCommunicationProvider(const CCommunicationProvider&) = delete;
  CCommunicationProvider& operator=(const CCommunicationProvider&) = delete;

  // Binds the provider to the DTM whose channel it serves; the channel itself is looked up at each
  // use, so a channel set later is found. Raises CBaseException "poDTMStatus == NULL" (528) for a
  // null status. The second interface of the base library is not used.
  void Initialize(IDTMStatus* status, void* unused = nullptr);
  // The counterpart: closes the device connection of every access bound to the provider (one
  // disconnect request each, waited for at most the access's answer limit) and unbinds the DTM.
  // Never raises.
  void Release() noexcept;
  // The same for an end that may not wait for a driver (a frame's call with no thread to give): each
  // disconnect request is sent and the connection closed on this side, its answer not awaited.
  void ReleaseWithoutWaiting() noexcept;
  bool IsInitialized() const;
  // The channel of the DTM; empty while not initialised or no channel is set.
  com::ComPtr<fdt::IFdtCommunication> GetCommunication() const;

 private:
  friend class CDPV1AccessSynchron;
  std::shared_ptr<Impl> impl_;
};
