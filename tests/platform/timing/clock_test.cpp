// The process's clock: real by default; held by a test, it moves only when advanced, and every wait
// and sleep on it ends when the advanced clock reaches its deadline.
#include "timing/clock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "support/clock_helpers.h"

namespace {

using namespace std::chrono_literals;

TEST(Clock, IsTheSteadyClockUnlessATestHoldsIt) {
  EXPECT_FALSE(timing::IsManual());
  // Reading the steady clock on both sides of Now() shows that the two share the same time base.
  const auto before = std::chrono::steady_clock::now();
  const auto now = timing::Now();
  EXPECT_GE(now, before);
  EXPECT_LE(now, std::chrono::steady_clock::now());
}

TEST(Clock, AHeldClockStandsStillUntilAdvanced) {
  timing::ManualClock clock;
  EXPECT_TRUE(timing::IsManual());
  const auto start = timing::Now();
  EXPECT_EQ(timing::Now(), start);
  clock.Advance(1h);
  EXPECT_EQ(timing::Now() - start, 1h);
}

TEST(Clock, AWaitEndsWhenTheAdvancedClockReachesItsDeadlineAndNotBefore) {
  timing::ManualClock clock;
  std::mutex mutex;
  std::condition_variable cv;
  std::promise<void> waiting;
  auto waited = std::async(std::launch::async, [&] {
    std::unique_lock lock(mutex);
    // The deadline is fixed before the promise is set. Were it taken later, the test could advance
    // 9 s first, the deadline would become 19 s, and the final advance to 10 s would not end the
    // wait.
    const auto deadline = timing::Now() + 10s;
    waiting.set_value();
    return timing::WaitUntil(cv, lock, deadline, [] { return false; });
  });
  waiting.get_future().wait();
  clock.Advance(9s);
  // These 20 ms are real time, giving a wait that ended too early the chance to show it.
  EXPECT_EQ(waited.wait_for(20ms), std::future_status::timeout) << "ended before its deadline";
  clock.Advance(1s);
  ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(waited.get());
}

TEST(Clock, AWaitThatIsToldEndsAtOnceWithoutTheClockMoving) {
  timing::ManualClock clock;
  std::mutex mutex;
  std::condition_variable cv;
  bool told = false;
  std::thread teller([&] {
    std::lock_guard lock(mutex);
    told = true;
    cv.notify_all();
  });
  std::unique_lock lock(mutex);
  // If the teller has already run, the predicate is true on entry; otherwise the wait releases the
  // mutex so that the teller can take it.
  EXPECT_TRUE(timing::WaitFor(cv, lock, 1h, [&] { return told; }));
  // Joining with the mutex held could deadlock with a teller that has not yet locked it.
  lock.unlock();
  teller.join();
}

TEST(Clock, ASleepLastsUntilTheClockHasPassedItsDeadline) {
  timing::ManualClock clock;
  const auto start = timing::Now();
  krn::test::RunWhileAdvancing(clock, 10ms, [] { timing::SleepFor(250ms); });
  EXPECT_GE(timing::Now() - start, 250ms);
}

}  // namespace
