/*
 * Pairs answers from channel threads with waiting requests through one map keyed by invoke id. A
 * request goes through Expect, then the send, then Wait, or Forget when the send failed. Deliver
 * and OnAbort mark entries under the mutex and wake all waiters, and each waiter looks at its own
 * entry again.
 */
#include "dtmbase/dpv1/response_sink.h"

void CDPV1ResponseSink::Expect(const std::u16string& invokeId, const std::u16string& communicationReference) {
  std::lock_guard lock(mutex_);
  // Assignment replaces an entry under the same id, so a reused id starts without answer or abort.
  // An abort that came before this call shows only through WasAborted.
  pending_[invokeId] = Pending{communicationReference, std::nullopt, false};
}

void CDPV1ResponseSink::Forget(const std::u16string& invokeId) {
  std::lock_guard lock(mutex_);
  pending_.erase(invokeId);
}

CDPV1ResponseSink::Result CDPV1ResponseSink::Wait(const std::u16string& invokeId,
                                                  timing::TimePoint deadline) {
  std::unique_lock lock(mutex_);
  const auto settled = [&] {
    const auto it = pending_.find(invokeId);
    return it == pending_.end() || it->second.answer || it->second.aborted;
  };
  timing::WaitUntil(changed_, lock, deadline, settled);
  auto node = pending_.extract(invokeId);
  // An id that is not registered ends the wait at once and gives the default result, TimedOut with
  // an empty document.
  if (node.empty()) return {};
  // The answer is checked first: a request both answered and aborted counts as Answered.
  if (node.mapped().answer) return {Outcome::Answered, std::move(*node.mapped().answer)};
  return {node.mapped().aborted ? Outcome::Aborted : Outcome::TimedOut, {}};
}

bool CDPV1ResponseSink::WasAborted(const std::u16string& communicationReference) const {
  std::lock_guard lock(mutex_);
  return aborted_.contains(communicationReference);
}

HRESULT CDPV1ResponseSink::Deliver(const std::u16string& invokeId, const std::u16string& response) {
  {
    std::lock_guard lock(mutex_);
    const auto it = pending_.find(invokeId);
    // An answer nobody waits for any more (its wait timed out) is dropped.
    if (it == pending_.end() || it->second.answer) return S_FALSE;
    it->second.answer = response;
  }
  changed_.notify_all();
  return S_OK;
}

HRESULT CDPV1ResponseSink::OnConnectResponse(const std::u16string& invokeId, const std::u16string& response) {
  return Deliver(invokeId, response);
}

HRESULT CDPV1ResponseSink::OnDisconnectResponse(const std::u16string& invokeId,
                                                const std::u16string& response) {
  return Deliver(invokeId, response);
}

HRESULT CDPV1ResponseSink::OnTransactionResponse(const std::u16string& invokeId,
                                                 const std::u16string& response) {
  return Deliver(invokeId, response);
}

HRESULT CDPV1ResponseSink::OnAbort(const std::u16string& communicationReference) {
  {
    std::lock_guard lock(mutex_);
    aborted_.insert(communicationReference);
    for (auto& [id, pending] : pending_) {
      if (pending.communicationReference == communicationReference) pending.aborted = true;
    }
  }
  changed_.notify_all();
  return S_OK;
}
