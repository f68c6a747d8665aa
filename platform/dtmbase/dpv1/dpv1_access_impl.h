// The shared state behind CCommunicationProvider and CDPV1AccessSynchron. Each side refers to the
// other weakly, so whichever object goes first leaves the other unbound rather than dangling.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "dtmbase/dpv1/communication_provider.h"
#include "dtmbase/dpv1/dpv1_access_synchron.h"
#include "dtmbase/dpv1/response_sink.h"
#include "dtmbase/dtm_state.h"
#include "fdt/communication.h"
#include "fdt/dpv1/messages.h"

class CCommunicationProvider::Impl {
 public:
  void SetStatus(IDTMStatus* status);
  bool HasStatus() const;
  com::ComPtr<fdt::IFdtCommunication> Channel() const;
  // Takes the DTM's state through these steps of the online road; a refused step is left as is.
  void MoveState(std::initializer_list<DtmState> steps) const noexcept;

  void Attach(const std::shared_ptr<CDPV1AccessSynchron::Impl>& access);
  void Detach(const CDPV1AccessSynchron::Impl* access);
  std::vector<std::shared_ptr<CDPV1AccessSynchron::Impl>> Accesses() const;

 private:
  mutable std::mutex mutex_;
  IDTMStatus* status_ = nullptr;
  std::vector<std::weak_ptr<CDPV1AccessSynchron::Impl>> accesses_;
};

class CDPV1AccessSynchron::Impl : public std::enable_shared_from_this<CDPV1AccessSynchron::Impl> {
 public:
  Impl();
  void Bind(const std::shared_ptr<CCommunicationProvider::Impl>& provider);
  void Unbind();
  bool IsBound() const;
  void SetTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds Timeout() const;

  bool IsConnected() const noexcept;
  void Connect(std::uint8_t busAddress, std::uint8_t api, const std::u16string& systemTag);
  // Without `awaitAnswer` the disconnect request is sent and the connection closed on this side; the
  // channel's answer, whenever it comes, is dropped.
  void Disconnect(bool awaitAnswer = true) noexcept;
  std::u16string Read(std::uint8_t slot, std::uint8_t index);
  void Write(std::uint8_t slot, std::uint8_t index, const std::u16string& byteArray);

 private:
  struct Connection {
    com::ComPtr<fdt::IFdtCommunication> channel;
    std::u16string reference;
  };
  // Hands one request document to the channel under the given invoke id.
  using Send = std::function<HRESULT(const std::u16string& invokeId, const std::u16string& document,
                                     VARIANT_BOOL* accepted)>;

  std::shared_ptr<CCommunicationProvider::Impl> BoundProvider() const;  // empty when unbound
  std::shared_ptr<CCommunicationProvider::Impl> Provider() const;       // 528 when unbound
  com::ComPtr<fdt::IFdtCommunication> Channel() const;                  // 528 when there is none
  Connection OpenConnection() const;                                    // 568 when there is none
  // Sends the request with a fresh invoke id and waits for the answer: 538, 568, 563, 564 as
  // documented on CDPV1AccessSynchron.
  fdt::dpv1::Message Exchange(const fdt::dpv1::Message& request, const std::u16string& reference,
                              const Send& send);
  Send TransactionTo(const Connection& connection) const;

  mutable std::mutex mutex_;
  std::weak_ptr<CCommunicationProvider::Impl> provider_;
  std::optional<Connection> connection_;
  std::chrono::milliseconds timeout_ = kDefaultResponseTimeout;
  const com::ComPtr<CDPV1ResponseSink> sink_;
};
