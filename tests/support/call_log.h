// A thread-safe record of calls, shared by the recording frame and controls so that a test can check
// the order of calls across objects.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace krn::test {

struct RecordedCall {
  std::string source;  // "frame", "control:<name>"
  std::string method;  // "OnProgress", "UpdateUI", ...
  std::vector<std::u16string> args;
};

class CallLog {
 public:
  void Add(RecordedCall call);
  std::vector<RecordedCall> Calls() const;
  // The calls of one method, in order.
  std::vector<RecordedCall> CallsOf(const std::string& method) const;
  std::size_t Count(const std::string& method) const;
  // "source.method" of every call, in order.
  std::vector<std::string> Sequence() const;
  // Waits until `method` was called at least `count` times; false on timeout.
  bool WaitFor(const std::string& method, std::size_t count = 1,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<RecordedCall> calls_;
};

}  // namespace krn::test
