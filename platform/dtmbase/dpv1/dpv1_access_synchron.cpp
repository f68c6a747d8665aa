/*
 * Turns the request and answer traffic of an FDT channel into blocking calls. Connect, Read and
 * Write go through Exchange, which registers a fresh invoke id with the sink, sends the document,
 * waits, and hands back the parsed answer, whose type the caller then checks. An open connection
 * is a channel together with its communication reference: Connect stores it, Disconnect takes it
 * out, and Read and Write use a copy. The mutex covers only short accesses to the members, so it
 * is free during calls to the channel or the provider. Connect needs a bound provider that is
 * initialised and has a channel.
 */
#include "dtmbase/dpv1/dpv1_access_synchron.h"

#include <algorithm>
#include <type_traits>

#include "com/errors.h"
#include "com/guid.h"
#include "com/text.h"
#include "dtmbase/dpv1/dpv1_access_impl.h"
#include "fdt/dpv1/dpv1_error.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"

namespace dpv1 = fdt::dpv1;

namespace {

constexpr std::chrono::milliseconds kShortestTimeout{1};
constexpr std::chrono::milliseconds kLongestTimeout = std::chrono::hours(24);

// A CommunicationError or an errorCode with a non-'0' character fails the request.
void RaiseReportedFailure(const dpv1::Message& answer) {
  if (const auto* failure = std::get_if<dpv1::CommunicationError>(&answer)) {
    THROW_BASE_EXCEPTION(ERR_FDT_COMMUNICATION, u"The channel answered the communication error '" +
                                                    failure->communicationError + u"' (" + failure->tag +
                                                    u")");
  }
  // The requires test is made at compile time for each message type, so one visitor serves them
  // all and a type without an errorCode passes through.
  std::visit(
      [](const auto& m) {
        if constexpr (requires { m.errorCode; }) {
          if (dpv1::ReportsError(m.errorCode)) {
            // The device's own reason is what the user can act on, so it is named when known.
            const std::u16string reason = dpv1::DescribeErrorCode(m.errorCode);
            THROW_BASE_EXCEPTION(ERR_DPV1_ERROR_CODE,
                                 reason.empty() ? u"The answer carries the error code '" + m.errorCode + u"'"
                                                : u"The device refused the access: " + reason +
                                                      u", errorCode '" + m.errorCode + u"'");
          }
        }
      },
      answer);
}

// Exchange has already turned reported errors into exceptions, so this only sorts out an answer of
// the wrong kind, such as a ReadResponse to a write.
template <class T>
T AnswerAs(dpv1::Message answer) {
  if (auto* wanted = std::get_if<T>(&answer)) return std::move(*wanted);
  THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"The answer is not a " + std::u16string(T::kElement));
}

// An answer for another parameter would hand one parameter's bytes to another.
template <class T>
T AnswerFor(dpv1::Message answer, std::uint8_t slot, std::uint8_t index) {
  T response = AnswerAs<T>(std::move(answer));
  // Both numbers must match: after a request for slot 1 index 20, an answer for slot 1 index 21 is
  // refused.
  if (response.slot != slot || response.index != index) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"The answer is for slot " + com::FormatDecimal(response.slot) +
                                              u" index " + com::FormatDecimal(response.index) +
                                              u", not for slot " + com::FormatDecimal(slot) + u" index " +
                                              com::FormatDecimal(index));
  }
  return response;
}

}  // namespace

// One sink serves the access for its whole life, across reconnects. Connect hands it to the
// channel, and later exchanges wait on the same object.
CDPV1AccessSynchron::Impl::Impl() : sink_(new CDPV1ResponseSink) {}

void CDPV1AccessSynchron::Impl::Bind(const std::shared_ptr<CCommunicationProvider::Impl>& provider) {
  std::shared_ptr<CCommunicationProvider::Impl> previous;
  {
    std::lock_guard lock(mutex_);
    // The old provider is remembered here and told after the lock is released, so this mutex and
    // the provider's are not held together.
    previous = provider_.lock();
    provider_ = provider;
  }
  if (previous && previous != provider) previous->Detach(this);
  // shared_from_this needs an Impl owned by a shared_ptr, which the constructor of
  // CDPV1AccessSynchron provides through make_shared.
  provider->Attach(shared_from_this());
}

// Only the link is cut. An open connection stays in connection_, and no disconnect request is
// sent.
void CDPV1AccessSynchron::Impl::Unbind() {
  std::shared_ptr<CCommunicationProvider::Impl> previous;
  {
    std::lock_guard lock(mutex_);
    previous = provider_.lock();
    provider_.reset();
  }
  if (previous) previous->Detach(this);
}

bool CDPV1AccessSynchron::Impl::IsBound() const {
  std::lock_guard lock(mutex_);
  return !provider_.expired();
}

void CDPV1AccessSynchron::Impl::SetTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  // Zero or a negative value becomes 1 ms, and 48 hours becomes 24.
  timeout_ = std::clamp(timeout, kShortestTimeout, kLongestTimeout);
}

std::chrono::milliseconds CDPV1AccessSynchron::Impl::Timeout() const {
  std::lock_guard lock(mutex_);
  return timeout_;
}

std::shared_ptr<CCommunicationProvider::Impl> CDPV1AccessSynchron::Impl::BoundProvider() const {
  std::lock_guard lock(mutex_);
  return provider_.lock();
}

std::shared_ptr<CCommunicationProvider::Impl> CDPV1AccessSynchron::Impl::Provider() const {
  auto provider = BoundProvider();
  // Two cases end here: the provider object is gone, or it still exists but was never initialised
  // or has been released.
  if (!provider || !provider->HasStatus()) {
    THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED,
                         u"The DP-V1 access is not bound to an initialised communication provider");
  }
  return provider;
}

com::ComPtr<fdt::IFdtCommunication> CDPV1AccessSynchron::Impl::Channel() const {
  auto channel = Provider()->Channel();
  if (!channel) THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"The DTM has no communication channel");
  return channel;
}

CDPV1AccessSynchron::Impl::Connection CDPV1AccessSynchron::Impl::OpenConnection() const {
  // The channel is looked up first, so an unbound access reports 528 even when it has no
  // connection either.
  const auto channel = Channel();
  std::optional<Connection> connection;
  {
    std::lock_guard lock(mutex_);
    connection = connection_;
  }
  // A reference is valid only on the channel that issued it. Once the DTM has another channel, the
  // stored connection counts as closed.
  if (!connection || connection->channel != channel) {
    THROW_BASE_EXCEPTION(ERR_NO_RESPONSE, u"No device connection is open");
  }
  // An abort is noted in the sink and does not clear connection_, so it has to be asked for at
  // each use.
  if (sink_->WasAborted(connection->reference)) {
    THROW_BASE_EXCEPTION(ERR_NO_RESPONSE, u"The device connection was aborted");
  }
  return *connection;
}

// Runs the same checks as Read and Write and treats any failure, an unbound access included, as
// not connected.
bool CDPV1AccessSynchron::Impl::IsConnected() const noexcept {
  try {
    OpenConnection();
    return true;
  } catch (...) {
    return false;
  }
}

dpv1::Message CDPV1AccessSynchron::Impl::Exchange(const dpv1::Message& request,
                                                  const std::u16string& reference, const Send& send) {
  // A new id for each request keeps a late answer to one that timed out from being taken for the
  // answer to the next.
  const std::u16string invokeId = com::GUID::New().ToString(false);
  const std::u16string document = dpv1::CDPV1XMLBuilder::Build(request);
  const auto timeout = Timeout();
  // The limit counts from the request, so the time the channel takes to accept it is within it.
  const auto deadline = timing::Now() + timeout;
  // Must come before the send, since the channel may deliver its answer before the request call
  // returns. Connect passes an empty reference because it has none yet.
  sink_->Expect(invokeId, reference);
  // Both values start as failure, so a channel that returns success without setting the flag
  // counts as not having accepted.
  VARIANT_BOOL accepted = VARIANT_FALSE;
  HRESULT hr = E_FAIL;
  try {
    hr = send(invokeId, document, &accepted);
  } catch (...) {
    // No one will wait for this id any more, so its entry is withdrawn before the exception goes
    // on.
    sink_->Forget(invokeId);
    throw;
  }
  if (FAILED(hr) || accepted != VARIANT_TRUE) {
    sink_->Forget(invokeId);
    // A failed HRESULT takes precedence over the flag. Success with the flag not VARIANT_TRUE
    // means the request was turned down and gives 538.
    if (FAILED(hr)) throw ComError{hr, u"The channel failed the DP-V1 request", {}, u"IFdtCommunication"};
    THROW_BASE_EXCEPTION(ERR_BUSY, u"The channel did not accept the DP-V1 request");
  }
  // Waits only for what is left of the limit: with 10000 ms and a channel that took 3000 ms to
  // accept, 7000 ms remain.
  auto result = sink_->Wait(invokeId, deadline);
  if (result.outcome == CDPV1ResponseSink::Outcome::Aborted) {
    THROW_BASE_EXCEPTION(ERR_NO_RESPONSE, u"The device connection was aborted");
  }
  if (result.outcome == CDPV1ResponseSink::Outcome::TimedOut) {
    THROW_BASE_EXCEPTION(ERR_NO_RESPONSE,
                         u"No answer within " + com::FormatDecimal(timeout.count()) + u" ms");
  }
  dpv1::Message answer = dpv1::CDPV1XMLExtractor::Extract(result.document);
  RaiseReportedFailure(answer);
  return answer;
}

CDPV1AccessSynchron::Impl::Send CDPV1AccessSynchron::Impl::TransactionTo(const Connection& connection) const {
  // The channel pointer is captured by value, so the returned function does not depend on the
  // lifetime of the connection passed in.
  return [channel = connection.channel](const std::u16string& invokeId, const std::u16string& document,
                                        VARIANT_BOOL* accepted) {
    return channel->TransactionRequest(invokeId, document, accepted);
  };
}

void CDPV1AccessSynchron::Impl::Connect(std::uint8_t busAddress, std::uint8_t api,
                                        const std::u16string& systemTag) {
  // Comes before Disconnect, so that a missing channel raises 528 and leaves the present
  // connection as it is.
  const auto channel = Channel();
  Disconnect();
  // Capturing by reference is enough, because Exchange calls the function before it returns. Only
  // the connect request carries the sink; the later requests carry an invoke id and a document.
  const Send send = [&](const std::u16string& invokeId, const std::u16string& document,
                        VARIANT_BOOL* accepted) {
    return channel->ConnectRequest(sink_.get(), invokeId, document, accepted);
  };
  const auto response =
      AnswerAs<dpv1::ConnectResponse>(Exchange(dpv1::ConnectRequest{busAddress, api, systemTag}, {}, send));
  // Every later request names the connection by this reference, so an answer without one cannot be
  // used.
  if (response.communicationReference.empty()) {
    THROW_BASE_EXCEPTION(ERR_MISSING_ATTRIBUTE, u"The connect answer has no communicationReference");
  }
  {
    // The connection is stored only once the answer has passed all checks; a failed Connect leaves
    // the access without one.
    std::lock_guard lock(mutex_);
    connection_ = Connection{channel, response.communicationReference};
  }
  // The DTM is online while it holds a device connection.
  if (const auto provider = BoundProvider()) provider->MoveState({DtmState::GoingOnline, DtmState::Online});
}

void CDPV1AccessSynchron::Impl::Disconnect(bool awaitAnswer) noexcept {
  std::optional<Connection> connection;
  {
    std::lock_guard lock(mutex_);
    // Taking the connection out under the lock makes IsConnected false at once, and of two
    // simultaneous calls only one sends the request.
    connection.swap(connection_);
  }
  // Without a connection the DTM's state is left alone as well.
  if (!connection) return;
  if (const auto provider = BoundProvider())
    provider->MoveState({DtmState::GoingOffline, DtmState::CommunicationSet});
  // The channel has already dropped an aborted connection, so only the state change above was
  // needed.
  if (sink_->WasAborted(connection->reference)) return;
  if (!awaitAnswer) {
    try {
      VARIANT_BOOL accepted = VARIANT_FALSE;
      // This invoke id is not registered with the sink, so no one waits for the answer.
      connection->channel->DisconnectRequest(
          com::GUID::New().ToString(false),
          dpv1::CDPV1XMLBuilder::Build(dpv1::DisconnectRequest{connection->reference}), &accepted);
    } catch (...) {
    }
    return;
  }
  // The waiting path goes through Exchange and is therefore bounded by the response timeout.
  const Send send = [&](const std::u16string& invokeId, const std::u16string& document,
                        VARIANT_BOOL* accepted) {
    return connection->channel->DisconnectRequest(invokeId, document, accepted);
  };
  try {
    // The connection is closed on this side whatever the channel answers.
    Exchange(dpv1::DisconnectRequest{connection->reference}, connection->reference, send);
  } catch (...) {
  }
}

std::u16string CDPV1AccessSynchron::Impl::Read(std::uint8_t slot, std::uint8_t index) {
  // Works on a copy, so a Disconnect on another thread does not take the channel pointer away
  // during the request.
  const Connection connection = OpenConnection();
  auto response = AnswerFor<dpv1::ReadResponse>(Exchange(dpv1::ReadRequest{connection.reference, slot, index},
                                                         connection.reference, TransactionTo(connection)),
                                                slot, index);
  // Only a missing attribute is an error; a byteArray that is present but empty is returned as it
  // is.
  if (!response.byteArray) THROW_BASE_EXCEPTION(ERR_MISSING_ATTRIBUTE, u"The read answer has no byteArray");
  return std::move(*response.byteArray);
}

// The value is checked before the connection: "0A1B" goes on, while "0A1" raises 526 even when no
// connection is open.
void CDPV1AccessSynchron::Impl::Write(std::uint8_t slot, std::uint8_t index,
                                      const std::u16string& byteArray) {
  // A device must never receive a value that is no byte string ("None", odd digit counts, nothing).
  if (byteArray.empty() || !com::IsWellFormedHex(byteArray)) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Not written: the value " + com::Quoted(byteArray) +
                                              u" is not hexadecimal text of whole bytes");
  }
  const Connection connection = OpenConnection();
  // The response is not kept. The call is made for its checks, so Write returns normally only
  // after a WriteResponse for the same slot and index without an error code.
  AnswerFor<dpv1::WriteResponse>(Exchange(dpv1::WriteRequest{connection.reference, slot, index, byteArray},
                                          connection.reference, TransactionTo(connection)),
                                 slot, index);
}

CDPV1AccessSynchron::CDPV1AccessSynchron() : impl_(std::make_shared<Impl>()) {}

CDPV1AccessSynchron::~CDPV1AccessSynchron() {
  // The Impl can outlive this object for a while, because a Release running in the provider holds
  // strong references to it.
  impl_->Unbind();
}

void CDPV1AccessSynchron::Bind(CCommunicationProvider& provider) {
  // Hands over the provider's Impl, which the access refers to weakly, so the binding expires with
  // the provider.
  impl_->Bind(provider.impl_);
}

bool CDPV1AccessSynchron::IsBound() const {
  return impl_->IsBound();
}

void CDPV1AccessSynchron::SetResponseTimeout(std::chrono::milliseconds timeout) {
  impl_->SetTimeout(timeout);
}

std::chrono::milliseconds CDPV1AccessSynchron::GetResponseTimeout() const {
  return impl_->Timeout();
}

bool CDPV1AccessSynchron::IsConnected() const noexcept {
  return impl_->IsConnected();
}

void CDPV1AccessSynchron::Connect(std::uint8_t busAddress, std::uint8_t api,
                                  const std::u16string& systemTag) {
  impl_->Connect(busAddress, api, systemTag);
}

void CDPV1AccessSynchron::Disconnect() noexcept {
  // Uses the waiting form, so the call can block for up to the response timeout.
  impl_->Disconnect();
}

std::u16string CDPV1AccessSynchron::Read(std::uint8_t slot, std::uint8_t index) {
  return impl_->Read(slot, index);
}

void CDPV1AccessSynchron::Write(std::uint8_t slot, std::uint8_t index, const std::u16string& byteArray) {
  impl_->Write(slot, index, byteArray);
}
