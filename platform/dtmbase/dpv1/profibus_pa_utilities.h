// The DP-V1 parameter access the device DTMs use: connect, and read or write one parameter by slot
// and index as hex text.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "dtmbase/dpv1/dpv1_access_synchron.h"

class CProfibusPAUtilities {
 public:
  // Several utilities may share one access, and so its one device connection.
  void Bind(CDPV1AccessSynchron& access);

  // True while the bound access holds an open device connection; false when unbound. Never raises.
  bool IsConnected() const noexcept;
  // A connect request for (busAddress, api) tagged with the DTM's tag; waits for the answer and
  // keeps the connection in the access.
  void OpenDeviceConnection(std::uint8_t busAddress, std::uint8_t api = 0, const std::u16string& tag = {});
  // One read of (slot, index): the answer's byteArray unchanged (upper-case hex from the channel).
  std::u16string ReadFromDevice(std::uint8_t slot, std::uint8_t index);
  // One write of (slot, index). A value that is not well-formed hex of even length ("None", an
  // empty text, an odd digit count) is refused with 526 and never sent.
  void WriteToDevice(std::uint8_t slot, std::uint8_t index, const std::u16string& value);

  // Every operation but IsConnected raises CBaseException 528 when no access is bound (or the bound
  // access is gone), and otherwise what CDPV1AccessSynchron raises.

 private:
  std::shared_ptr<CDPV1AccessSynchron::Impl> Access() const;

  mutable std::mutex mutex_;
  std::weak_ptr<CDPV1AccessSynchron::Impl> access_;
};
