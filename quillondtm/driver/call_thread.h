// CCallThread: the one long-lived thread on which a driver link calls its server, one call at a time.
// The caller hands a call over and waits for it until a deadline on the process's clock. A call still
// running then is abandoned together with its thread, which ends by itself once the call returns;
// the link's next call starts a new thread. Abandoned threads still inside their call are counted
// over the process and bounded: at kMaxAbandoned no new thread starts and calls fail at once, until
// an abandoned call returns.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "timing/clock.h"

namespace quillon {

class CCallThread {
 public:
  static constexpr int kMaxAbandoned = 8;

  CCallThread() = default;
  ~CCallThread();  // ends and joins the thread (an abandoned one is left to end alone)
  CCallThread(const CCallThread&) = delete;
  CCallThread& operator=(const CCallThread&) = delete;

  // Runs `call` on the thread; true when it ended before `deadline`. False when it did not (the
  // thread is abandoned) or when no thread could be started (the call is then not made).
  bool Run(std::function<void()> call, timing::TimePoint deadline);

  // Threads of the process abandoned inside a call that has not returned yet.
  static int Abandoned();

 private:
  struct State;
  static void Serve(std::shared_ptr<State> state);

  std::mutex mutex_;  // one call at a time
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace quillon
