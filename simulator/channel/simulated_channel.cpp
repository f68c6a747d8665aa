/*
 * Parses and checks each request on the caller's thread, logs it and, when it is taken, queues a
 * job holding copies of what it needs. One worker thread runs the jobs in order against the bus
 * and sends each answer to the requester's sink. mutex_ guards the queue, connections, log and
 * flags; it is not held during a bus access or a call to a sink, so a sink may send its next
 * request from inside an answer.
 */
#include "simulator/channel/simulated_channel.h"

#include <optional>

#include "com/errors.h"
#include "com/guid.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"

namespace sim {
namespace dpv1 = fdt::dpv1;

namespace {

// The request a document carries; none for a document a communication DTM would refuse.
std::optional<dpv1::Message> ParseRequest(const std::u16string& document) {
  // Any exception from the extractor counts as an unusable document, so the request is refused and
  // the exception does not travel through the HRESULT methods.
  try {
    return dpv1::CDPV1XMLExtractor::Extract(document);
  } catch (...) {
    return std::nullopt;
  }
}

template <class T>
std::optional<T> ParseRequestAs(const std::u16string& document) {
  auto message = ParseRequest(document);
  if (auto* wanted = message ? std::get_if<T>(&*message) : nullptr) return std::move(*wanted);
  return std::nullopt;
}

// Empty for a message that is neither a read nor a write. TransactionRequest refuses on that, so
// Transact gets only these two kinds.
std::u16string TransactionReference(const dpv1::Message& message) {
  if (const auto* read = std::get_if<dpv1::ReadRequest>(&message)) return read->communicationReference;
  if (const auto* write = std::get_if<dpv1::WriteRequest>(&message)) return write->communicationReference;
  return {};
}

}  // namespace

com::ComPtr<CSimulatedChannel> CSimulatedChannel::Create(CSimulatedBus& bus, std::u16string tag) {
  return com::ComPtr<CSimulatedChannel>(new CSimulatedChannel(bus, std::move(tag)));
}

// The thread may enter Run before the constructor returns. That works because worker_ is declared
// last and the members it uses are built by then; keep new ones above it.
CSimulatedChannel::CSimulatedChannel(CSimulatedBus& bus, std::u16string tag)
    : bus_(bus), tag_(std::move(tag)), worker_([this](std::stop_token stop) { Run(stop); }) {}

// The worker's stop token also ends a bus access that hangs, so the join below always returns.
CSimulatedChannel::~CSimulatedChannel() = default;

// Refused requests are logged too. The decision and the log entry share one lock, so nothing is
// taken once Close has set closed_. Callers must not hold mutex_, which is not recursive.
bool CSimulatedChannel::Record(RequestKind kind, const std::u16string& invokeId,
                               const std::u16string& document, bool valid, VARIANT_BOOL* accepted) {
  std::lock_guard lock(mutex_);
  const bool taken = valid && accepting_ && !closed_;
  requests_.push_back({kind, invokeId, document, taken});
  if (accepted) *accepted = taken ? VARIANT_TRUE : VARIANT_FALSE;
  return taken;
}

std::optional<CSimulatedChannel::Connection> CSimulatedChannel::FindConnection(
    const std::u16string& reference) const {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(reference);
  if (it == connections_.end()) return std::nullopt;
  return it->second;
}

void CSimulatedChannel::Post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  // The worker and WaitIdle share this condition variable; notify_one could wake a WaitIdle caller
  // and leave the worker asleep.
  changed_.notify_all();
}

void CSimulatedChannel::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // After a stop request this wait returns the predicate's value, so the loop ends only with an
  // empty queue. Close therefore empties jobs_ before it requests the stop.
  while (changed_.wait(lock, stop, [this] { return !jobs_.empty(); })) {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set under the same lock as the pop, so WaitIdle cannot see an empty queue and miss the job
    // just taken.
    busy_ = true;
    lock.unlock();
    job(stop);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

std::u16string CSimulatedChannel::Failure(std::u16string_view communicationError) const {
  return dpv1::CDPV1XMLBuilder::Build(dpv1::CommunicationError{std::u16string(communicationError), tag_});
}

HRESULT CSimulatedChannel::ConnectRequest(fdt::IFdtCommunicationEvents* callback,
                                          const std::u16string& invokeId, const std::u16string& request,
                                          VARIANT_BOOL* accepted) {
  if (!accepted) return E_POINTER;
  const auto connect = ParseRequestAs<dpv1::ConnectRequest>(request);
  // A refusal still returns S_OK; the caller learns of it from accepted. Past this check connect
  // holds a value.
  if (!Record(RequestKind::Connect, invokeId, request, callback && !invokeId.empty() && connect, accepted)) {
    return S_OK;
  }
  Post([this, sink = com::ComPtr<fdt::IFdtCommunicationEvents>(callback), invokeId,
        connect = *connect](std::stop_token stop) {
    const BusReply reply = bus_.Connect(connect.busAddress, stop);
    if (reply.status == BusStatus::Cancelled) return;
    if (!reply.Ok()) {
      sink->OnConnectResponse(invokeId, Failure(dpv1::kNoConnection));
      return;
    }
    const std::u16string reference = com::GUID::New().ToString(false);
    {
      // Stored before the response goes out, so a transaction sent from within OnConnectResponse
      // already finds its reference.
      std::lock_guard lock(mutex_);
      connections_[reference] = Connection{connect.busAddress, connect.api, sink};
    }
    sink->OnConnectResponse(invokeId, dpv1::CDPV1XMLBuilder::Build(
                                          dpv1::ConnectResponse{reference, connect.busAddress, connect.api}));
  });
  return S_OK;
}

HRESULT CSimulatedChannel::DisconnectRequest(const std::u16string& invokeId, const std::u16string& request,
                                             VARIANT_BOOL* accepted) {
  if (!accepted) return E_POINTER;
  const auto disconnect = ParseRequestAs<dpv1::DisconnectRequest>(request);
  // The job keeps this copy, so it can answer after the erase, and even if the reference was
  // aborted while the job was queued.
  const auto connection = disconnect ? FindConnection(disconnect->communicationReference) : std::nullopt;
  if (!Record(RequestKind::Disconnect, invokeId, request, !invokeId.empty() && connection, accepted))
    return S_OK;
  Post([this, invokeId, reference = disconnect->communicationReference,
        connection = *connection](std::stop_token) {
    {
      std::lock_guard lock(mutex_);
      connections_.erase(reference);
    }
    connection.callback->OnDisconnectResponse(
        invokeId, dpv1::CDPV1XMLBuilder::Build(
                      dpv1::DisconnectResponse{reference, connection.busAddress, connection.api}));
  });
  return S_OK;
}

HRESULT CSimulatedChannel::TransactionRequest(const std::u16string& invokeId, const std::u16string& request,
                                              VARIANT_BOOL* accepted) {
  if (!accepted) return E_POINTER;
  const auto message = ParseRequest(request);
  const std::u16string reference = message ? TransactionReference(*message) : std::u16string();
  const auto connection = reference.empty() ? std::nullopt : FindConnection(reference);
  if (!Record(RequestKind::Transaction, invokeId, request, !invokeId.empty() && connection, accepted))
    return S_OK;
  Post(
      [this, invokeId, reference, message = *message, callback = connection->callback](std::stop_token stop) {
        // A connection ended meanwhile (disconnect or abort) gets no more answers.
        const auto current = FindConnection(reference);
        if (!current) return;
        const std::u16string answer = Transact(message, *current, stop);
        if (!answer.empty()) callback->OnTransactionResponse(invokeId, answer);
      });
  return S_OK;
}

// Cancelled gives an empty string, which is not sent; a refusal by the slave gives a normal
// response with its error code; other failures give a CommunicationError. The refusal test must
// come before the Ok test, or a refused parameter would look like broken communication.
std::u16string CSimulatedChannel::Transact(const dpv1::Message& request, const Connection& connection,
                                           std::stop_token stop) {
  if (const auto* read = std::get_if<dpv1::ReadRequest>(&request)) {
    const BusReply reply = bus_.Read(connection.busAddress, read->slot, read->index, stop);
    if (reply.status == BusStatus::Cancelled) return {};
    if (const auto refusal = RefusalOf(reply.status, AccessKind::Read)) {
      return dpv1::CDPV1XMLBuilder::Build(dpv1::ReadResponse{
          read->communicationReference, read->slot, read->index, ErrorCodeText(*refusal), std::nullopt});
    }
    // As a communication DTM does, the driver's text is taken only as hex of whole bytes, and the
    // answer always carries it in upper case.
    const auto bytes = reply.Ok() ? com::HexToBytes(reply.data) : std::nullopt;
    // Reached for a failed access and for unusable data: "0a1b" is answered as "0A1B", while "0a1"
    // ends here.
    if (!bytes) return Failure(dpv1::kUnknownError);
    return dpv1::CDPV1XMLBuilder::Build(dpv1::ReadResponse{
        read->communicationReference, read->slot, read->index, AnswerErrorCode(), com::BytesToHex(*bytes)});
  }
  const auto& write = std::get<dpv1::WriteRequest>(request);
  const BusReply reply = bus_.Write(connection.busAddress, write.slot, write.index, write.byteArray, stop);
  if (reply.status == BusStatus::Cancelled) return {};
  // A refusal of the device itself comes back as its DP-V1 error.
  if (const auto refusal = RefusalOf(reply.status, AccessKind::Write)) {
    return dpv1::CDPV1XMLBuilder::Build(
        dpv1::WriteResponse{write.communicationReference, write.slot, write.index, ErrorCodeText(*refusal)});
  }
  if (!reply.Ok()) return Failure(dpv1::kUnknownError);
  return dpv1::CDPV1XMLBuilder::Build(
      dpv1::WriteResponse{write.communicationReference, write.slot, write.index, AnswerErrorCode()});
}

// Read when the answer is built, so a code set while a request is queued applies to it. Refusals
// keep their own code.
std::u16string CSimulatedChannel::AnswerErrorCode() const {
  std::lock_guard lock(mutex_);
  return errorCode_;
}

void CSimulatedChannel::SetAnswerErrorCode(std::u16string errorCode) {
  std::lock_guard lock(mutex_);
  errorCode_ = std::move(errorCode);
}

// Record locks mutex_ itself, so it must finish before the lock here. An unknown reference is no
// error, and a transaction still queued for the connection stays unanswered.
HRESULT CSimulatedChannel::Abort(const std::u16string& communicationReference) {
  Record(RequestKind::Abort, communicationReference, {}, true, nullptr);
  std::lock_guard lock(mutex_);
  connections_.erase(communicationReference);
  return S_OK;
}

// Queue and connections are taken in the same locked step that sets closed_, so the worker has
// nothing left after its current job. A repeated call finds the thread no longer joinable and
// skips the join.
void CSimulatedChannel::Close() {
  std::deque<Job> dropped;
  std::map<std::u16string, Connection> ended;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(jobs_);
    ended.swap(connections_);
  }
  worker_.request_stop();
  if (worker_.joinable()) worker_.join();
  changed_.notify_all();
  // The requesters' sinks the dropped requests held go here, outside the lock.
}

void CSimulatedChannel::SetAccepting(bool accepting) {
  std::lock_guard lock(mutex_);
  accepting_ = accepting;
}

// The sinks are called after the lock is released, so OnAbort may call back into the channel,
// where its reference is already unknown.
void CSimulatedChannel::AbortConnections() {
  std::map<std::u16string, Connection> ended;
  {
    std::lock_guard lock(mutex_);
    ended.swap(connections_);
  }
  for (const auto& [reference, connection] : ended) connection.callback->OnAbort(reference);
}

std::size_t CSimulatedChannel::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

std::vector<CSimulatedChannel::RecordedRequest> CSimulatedChannel::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// With one job running and none queued, jobs_ is empty but busy_ is true, so both are tested.
bool CSimulatedChannel::WaitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return jobs_.empty() && !busy_; });
}

}  // namespace sim
