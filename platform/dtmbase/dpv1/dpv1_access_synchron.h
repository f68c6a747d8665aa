// Synchronous DP-V1 access over the parent channel: one device connection, and requests that wait
// for their answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class CCommunicationProvider;

class CDPV1AccessSynchron {
 public:
  class Impl;

  // A silent channel must not hold a device DTM's worker and lock for ever.
  static constexpr std::chrono::milliseconds kDefaultResponseTimeout{10000};

  CDPV1AccessSynchron();
  // Leaves the connection to the provider's Release; answers still under way are dropped.
  ~CDPV1AccessSynchron();
  CDPV1AccessSynchron(const CDPV1AccessSynchron&) = delete;
  CDPV1AccessSynchron& operator=(const CDPV1AccessSynchron&) = delete;

  // Sends the access's requests through this provider's channel from now on.
  void Bind(CCommunicationProvider& provider);
  bool IsBound() const;

  // How long a request waits for its answer before it fails with 568 (clamped to 1 ms .. 1 day).
  void SetResponseTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds GetResponseTimeout() const;

  // True while a device connection is open on the channel the DTM still has; never raises.
  bool IsConnected() const noexcept;

  // The requests below raise CBaseException:
  //   528 not bound, or no channel set;
  //   568 no open connection, the connection aborted, or no answer in time;
  //   538 the channel did not accept the request;
  //   563 the answer is a CommunicationError;
  //   564 the answer's errorCode holds a character other than '0';
  //   545 an answer without its communicationReference (connect) or byteArray (read);
  //   526 an answer that is not the response to the request, or a write value that is not
  //       well-formed hex.
  // A failed HRESULT of the channel raises ComError. No lock is held while a request waits.

  // Opens the device connection (closing one already open first) and takes the DTM's state through
  // GoingOnline to Online.
  void Connect(std::uint8_t busAddress, std::uint8_t api, const std::u16string& systemTag);
  // Closes the device connection, if any, and takes the DTM's state back through GoingOffline to
  // CommunicationSet; never raises.
  void Disconnect() noexcept;
  // The byteArray of the answer, unchanged.
  std::u16string Read(std::uint8_t slot, std::uint8_t index);
  // Sends `byteArray` unchanged once it is well-formed hex of even length (and not empty).
  void Write(std::uint8_t slot, std::uint8_t index, const std::u16string& byteArray);

 private:
  friend class CProfibusPAUtilities;
  std::shared_ptr<Impl> impl_;
};
