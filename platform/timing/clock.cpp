#include "timing/clock.h"

#include <sys/prctl.h>

#include <atomic>
#include <cassert>
#include <thread>

namespace timing {

namespace {

std::atomic<bool> manual{false};
std::atomic<Duration::rep> manualTicks{0};  // since the epoch of the steady clock

// A sleeping thread wakes within the kernel's timer slack of its deadline (50 us by default); the
// simulated segment counts every microsecond, so the threads that sleep on the clock ask for less.
void TightenTimerSlack() {
  thread_local const bool tightened = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  (void)tightened;
}

}  // namespace

TimePoint Now() {
  if (manual.load(std::memory_order_acquire)) return TimePoint(Duration(manualTicks.load()));
  return std::chrono::steady_clock::now();
}

bool IsManual() {
  return manual.load(std::memory_order_acquire);
}

void SleepUntil(TimePoint deadline) {
  if (!IsManual()) {
    TightenTimerSlack();
    std::this_thread::sleep_until(deadline);
    return;
  }
  while (Now() < deadline) std::this_thread::sleep_for(kManualRecheck);
}

void SleepFor(Duration duration) {
  SleepUntil(Now() + duration);
}

ManualClock::ManualClock() {
  manualTicks.store(std::chrono::steady_clock::now().time_since_epoch().count());
  [[maybe_unused]] const bool wasManual = manual.exchange(true, std::memory_order_acq_rel);
  assert(!wasManual && "one manual clock at a time");
}

ManualClock::~ManualClock() {
  manual.store(false, std::memory_order_release);
}

void ManualClock::Advance(Duration by) {
  manualTicks.fetch_add(by.count());
}

}  // namespace timing
