/*
 * Keeps the calls in one vector under a mutex, so calls from several threads get a single order,
 * and wakes waiting tests after each addition. Queries return copies, which later calls do not
 * change.
 */
#include "support/call_log.h"

namespace krn::test {

void CallLog::Add(RecordedCall call) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  changed_.notify_all();
}

std::vector<RecordedCall> CallLog::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<RecordedCall> CallLog::CallsOf(const std::string& method) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedCall> found;
  for (const auto& call : calls_)
    if (call.method == method) found.push_back(call);
  return found;
}

// Takes no lock itself: CallsOf locks the mutex, and locking it twice on one thread is not
// allowed.
std::size_t CallLog::Count(const std::string& method) const {
  return CallsOf(method).size();
}

std::vector<std::string> CallLog::Sequence() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> sequence;
  for (const auto& call : calls_) sequence.push_back(call.source + "." + call.method);
  return sequence;
}

bool CallLog::WaitFor(const std::string& method, std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Each wake counts the whole log afresh, so calls made before the wait count too.
  return changed_.wait_for(lock, timeout, [&] {
    std::size_t n = 0;
    for (const auto& call : calls_)
      if (call.method == method) ++n;
    return n >= count;
  });
}

void CallLog::Clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace krn::test
