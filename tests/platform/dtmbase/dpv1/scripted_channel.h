// A parent channel whose answers a test writes: each request is answered (or not) by the test's
// function, at once and on the caller's thread, so the answer is there before the requester waits.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "fdt/communication.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"

// The three request methods differ in who makes the answer and which event delivers it; Answer
// does the rest. The mutex guards the record of requests alone, because tests poll it from a
// second thread. The script, the connect answer and the accept flag have no lock and are meant to
// be set between requests.
class CScriptedChannel : public com::Object<fdt::IFdtCommunication> {
 public:
  static constexpr const char16_t* kReference = u"connection-1";
  struct Request {
    std::u16string invokeId;
    fdt::dpv1::Message message;
  };
  // The answer document to a transaction, or none to stay silent.
  using Script = std::function<std::optional<std::u16string>(const fdt::dpv1::Message&)>;

  // Connects answer kReference; disconnects are confirmed.
  HRESULT ConnectRequest(fdt::IFdtCommunicationEvents* callback, const std::u16string& invokeId,
                         const std::u16string& request, VARIANT_BOOL* accepted) override {
    // Stored before Answer runs, since the confirmation already goes out through it. Disconnects
    // and transactions use the same callback, so a connect has to come first.
    callback_ = callback;
    return Answer(
        invokeId, request, accepted,
        [&](const fdt::dpv1::Message& m) -> std::optional<std::u16string> {
          // Delivered as it stands, so a test can give an error, a wrong kind of message or broken
          // XML.
          if (connectAnswer) return connectAnswer;
          const auto& connect = std::get<fdt::dpv1::ConnectRequest>(m);
          return Build(fdt::dpv1::ConnectResponse{kReference, connect.busAddress, connect.api});
        },
        &fdt::IFdtCommunicationEvents::OnConnectResponse);
  }
  HRESULT DisconnectRequest(const std::u16string& invokeId, const std::u16string& request,
                            VARIANT_BOOL* accepted) override {
    return Answer(
        invokeId, request, accepted,
        [](const fdt::dpv1::Message&) -> std::optional<std::u16string> {
          // Address 5 and API 0 are fixed and not taken from the request.
          return Build(fdt::dpv1::DisconnectResponse{kReference, 5, 0});
        },
        &fdt::IFdtCommunicationEvents::OnDisconnectResponse);
  }
  HRESULT TransactionRequest(const std::u16string& invokeId, const std::u16string& request,
                             VARIANT_BOOL* accepted) override {
    return Answer(invokeId, request, accepted, script, &fdt::IFdtCommunicationEvents::OnTransactionResponse);
  }
  // Does nothing; a test plays an abort from the channel's side by calling OnAbort on Callback().
  HRESULT Abort(const std::u16string&) override { return S_OK; }

  static std::u16string Build(const fdt::dpv1::Message& m) { return fdt::dpv1::CDPV1XMLBuilder::Build(m); }
  com::ComPtr<fdt::IFdtCommunicationEvents> Callback() const { return callback_; }
  // A copy taken under the lock, so the caller can walk through it while requests still arrive.
  std::vector<Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  Script script = [](const fdt::dpv1::Message&) { return std::nullopt; };
  std::optional<std::u16string> connectAnswer;  // replaces the connect confirmation
  bool accept = true;

 private:
  using Event = HRESULT (fdt::IFdtCommunicationEvents::*)(const std::u16string&, const std::u16string&);
  HRESULT Answer(const std::u16string& invokeId, const std::u16string& request, VARIANT_BOOL* accepted,
                 const Script& answer, Event event) {
    const auto message = fdt::dpv1::CDPV1XMLExtractor::Extract(request);
    {
      // Released before the answer is made: a script or callback that asks for Requests() would
      // otherwise deadlock on this mutex.
      std::lock_guard lock(mutex_);
      requests_.push_back({invokeId, message});
    }
    *accepted = accept ? VARIANT_TRUE : VARIANT_FALSE;
    // The request is already recorded at this point, so refused ones count too.
    if (!accept) return S_OK;
    // The event runs before the request method returns, so the requester must be ready for the
    // answer before it sends.
    if (const auto document = answer(message)) (callback_.get()->*event)(invokeId, *document);
    return S_OK;
  }

  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  com::ComPtr<fdt::IFdtCommunicationEvents> callback_;
};
