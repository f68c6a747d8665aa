// The clock behind every time limit, delay and timer of the system: DP-V1 wait limits, driver-call
// limits, simulated bus latency and segment timing, progress ticks, shutdown waits and the controls'
// timers. It is the machine's steady clock unless a test holds a ManualClock; then it moves only when
// the test advances it, so a test of a time limit takes no wall time and does not depend on the
// machine's speed.
//
// Waits for another thread's event that are not a time limit of the system (a test waiting for a
// worker) keep the real clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#define KRN_TIMING_API __attribute__((visibility("default")))

namespace timing {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

KRN_TIMING_API TimePoint Now();
KRN_TIMING_API bool IsManual();

// How often a wait looks at a manual clock again: a manual clock's Advance wakes no condition
// variable, so its waiters look at it again after this much real time (tests only).
inline constexpr std::chrono::milliseconds kManualRecheck{1};

// Waits on `cv` until `done()` or the clock reaches `deadline`; answers done().
template <class Cv, class Lock, class Done>
bool WaitUntil(Cv& cv, Lock& lock, TimePoint deadline, Done done) {
  if (!IsManual()) return cv.wait_until(lock, deadline, done);
  while (!done()) {
    if (Now() >= deadline) return done();
    cv.wait_for(lock, kManualRecheck, done);
  }
  return true;
}

template <class Cv, class Lock, class Done>
bool WaitFor(Cv& cv, Lock& lock, Duration timeout, Done done) {
  return WaitUntil(cv, lock, Now() + timeout, done);
}

// The same, ending early when `stop` is requested.
template <class Lock, class Done>
bool WaitUntil(std::condition_variable_any& cv, Lock& lock, std::stop_token stop, TimePoint deadline,
               Done done) {
  if (!IsManual()) return cv.wait_until(lock, stop, deadline, done);
  while (!done() && !stop.stop_requested()) {
    if (Now() >= deadline) return done();
    cv.wait_for(lock, stop, kManualRecheck, done);
  }
  return done();
}

// Sleeps until the clock reaches `deadline` (at once when it has).
KRN_TIMING_API void SleepUntil(TimePoint deadline);
KRN_TIMING_API void SleepFor(Duration duration);

// While one lives, the process's clock stands still except when Advance moves it. One at a time;
// every thread that waits on the clock should be done before it goes.
class KRN_TIMING_API ManualClock {
 public:
  ManualClock();
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(Duration by);
};

}  // namespace timing
