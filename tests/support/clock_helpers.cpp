/*
 * Steps a manual clock until a condition holds, and uses that to run a blocking body on a second
 * thread. The step is the clock's time; the pause and the bound are real time.
 */
#include "support/clock_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace krn::test {

bool AdvanceUntil(timing::ManualClock& clock, const std::function<bool()>& done, timing::Duration step,
                  std::chrono::milliseconds pause, std::chrono::milliseconds realBound) {
  const auto giveUp = std::chrono::steady_clock::now() + realBound;
  // The condition is tested first, so one that already holds leaves the clock untouched.
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    clock.Advance(step);
    std::this_thread::sleep_for(pause);
  }
  return true;
}

void RunWhileAdvancing(timing::ManualClock& clock, timing::Duration step, const std::function<void()>& body,
                       std::chrono::milliseconds pause) {
  std::atomic<bool> finished{false};
  std::thread runner([&] {
    body();
    finished = true;
  });
  EXPECT_TRUE(AdvanceUntil(
      clock, [&] { return finished.load(); }, step, pause, std::chrono::seconds(120)))
      << "the body did not end";
  // A std::thread destroyed while joinable ends the process, so the join follows even a failed
  // expectation.
  runner.join();
}

}  // namespace krn::test
