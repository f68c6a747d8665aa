#pragma once
// A gate a test closes to hold a thread where a slow observer (a control, a state observer) would keep
// it: the thread that passes a closed gate waits there until the test opens it.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace krn::robustness {

class HoldingGate {
 public:
  // Called where the slow observer takes its note: waits while the gate is closed.
  void Pass() {
    std::unique_lock lock(mutex_);
    if (!holding_) return;
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !holding_; });
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void LetGo() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  bool WaitUntilHolding(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return held_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  int held_ = 0;
};

}  // namespace krn::robustness
