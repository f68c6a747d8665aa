// The events sink a DP-V1 access hands to the parent channel with its connect request. Answers
// arrive on the channel's threads and are matched to the waiting request by invoke id.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "com/object.h"
#include "fdt/communication.h"
#include "timing/clock.h"

class CDPV1ResponseSink : public com::Object<fdt::IFdtCommunicationEvents> {
 public:
  enum class Outcome { Answered, Aborted, TimedOut };
  struct Result {
    Outcome outcome = Outcome::TimedOut;
    std::u16string document;
  };

  // Registers a request before it goes out, so that an answer given while the request is still
  // being sent is kept. `communicationReference` ties the request to its connection for aborts
  // (empty for a connect).
  void Expect(const std::u16string& invokeId, const std::u16string& communicationReference);
  // Drops a registration whose request was never sent.
  void Forget(const std::u16string& invokeId);
  // Waits until the answer arrives, the connection is aborted or the clock reaches `deadline`, and
  // ends the registration: an answer that comes later is dropped.
  Result Wait(const std::u16string& invokeId, timing::TimePoint deadline);
  bool WasAborted(const std::u16string& communicationReference) const;

  HRESULT OnConnectResponse(const std::u16string& invokeId, const std::u16string& response) override;
  HRESULT OnDisconnectResponse(const std::u16string& invokeId, const std::u16string& response) override;
  HRESULT OnTransactionResponse(const std::u16string& invokeId, const std::u16string& response) override;
  HRESULT OnAbort(const std::u16string& communicationReference) override;

 private:
  struct Pending {
    std::u16string communicationReference;
    std::optional<std::u16string> answer;
    bool aborted = false;
  };
  HRESULT Deliver(const std::u16string& invokeId, const std::u16string& response);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::u16string, Pending> pending_;
  std::set<std::u16string> aborted_;
};
