// A parent channel for tests that put a device DTM straight on the simulated bus. It accepts the
// FDT PROFIBUS DP-V1 requests as a communication DTM does, serves them one at a time in arrival
// order on a thread of its own against the bus, and answers through the requester's events sink:
// a connect succeeds when a slave answers at the bus address, a read answers the slave's bytes as
// upper-case hex, and whatever the bus refuses becomes a CommunicationError ("noConnection" for a
// connect, "unknownError" otherwise).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "com/object.h"
#include "fdt/communication.h"
#include "fdt/dpv1/messages.h"
#include "simulator/bus/simulated_bus.h"

namespace sim {

class CSimulatedChannel : public com::Object<fdt::IFdtCommunication> {
 public:
  enum class RequestKind { Connect, Disconnect, Transaction, Abort };
  struct RecordedRequest {
    RequestKind kind = RequestKind::Connect;
    std::u16string invokeId;  // the communication reference for an abort
    std::u16string document;
    bool accepted = false;
  };

  // The bus must outlive the channel, or the channel be closed first.
  static com::ComPtr<CSimulatedChannel> Create(CSimulatedBus& bus, std::u16string tag = u"SimulatedChannel");

  // Refused ("not accepted") without an answer: a missing events sink or invoke id, a document that
  // is not the request named, a transaction or disconnect for an unknown communication reference,
  // and everything while SetAccepting(false).
  HRESULT ConnectRequest(fdt::IFdtCommunicationEvents* callback, const std::u16string& invokeId,
                         const std::u16string& request, VARIANT_BOOL* accepted) override;
  HRESULT DisconnectRequest(const std::u16string& invokeId, const std::u16string& request,
                            VARIANT_BOOL* accepted) override;
  HRESULT TransactionRequest(const std::u16string& invokeId, const std::u16string& request,
                             VARIANT_BOOL* accepted) override;
  // The child gives up a connection: it is forgotten, nothing is answered.
  HRESULT Abort(const std::u16string& communicationReference) override;

  // Ends the channel before its bus goes: from now on every request is refused and nothing more is
  // answered; the requests not served yet are dropped and the thread stops (a bus access under way
  // ends at once). Not from within an answer of the channel.
  void Close();

  // Test controls.
  void SetAccepting(bool accepting);
  // The errorCode of the read and write answers from now on ("000000" at first): a code other than
  // zeros makes a device's DP-V1 access fail the request.
  void SetAnswerErrorCode(std::u16string errorCode);
  // The parent ends every open connection and tells each requester through OnAbort.
  void AbortConnections();
  std::size_t ConnectionCount() const;
  std::vector<RecordedRequest> Requests() const;
  // Waits until every accepted request has been answered; false when `timeout` passes first.
  bool WaitIdle(std::chrono::milliseconds timeout) const;

 protected:
  CSimulatedChannel(CSimulatedBus& bus, std::u16string tag);
  ~CSimulatedChannel() override;

 private:
  struct Connection {
    std::uint8_t busAddress = 0;
    std::uint8_t api = 0;
    com::ComPtr<fdt::IFdtCommunicationEvents> callback;
  };
  using Job = std::function<void(std::stop_token)>;

  bool Record(RequestKind kind, const std::u16string& invokeId, const std::u16string& document, bool accepted,
              VARIANT_BOOL* answer);
  std::optional<Connection> FindConnection(const std::u16string& reference) const;
  void Post(Job job);
  void Run(std::stop_token stop);
  std::u16string Failure(std::u16string_view communicationError) const;
  std::u16string AnswerErrorCode() const;
  std::u16string Transact(const fdt::dpv1::Message& request, const Connection& connection,
                          std::stop_token stop);

  CSimulatedBus& bus_;
  const std::u16string tag_;
  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  bool accepting_ = true;
  bool closed_ = false;
  std::u16string errorCode_{fdt::dpv1::kNoError};
  std::map<std::u16string, Connection> connections_;
  std::vector<RecordedRequest> requests_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  std::jthread worker_;  // last: stopped and joined before the members it uses go
};

}  // namespace sim
