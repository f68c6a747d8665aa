// The closing threads of a module: the threads on which DTMs let go mid-work end. A host waits for
// them, within a limit or for good; a thread that cannot be started is reported, its work unrun; and
// the join at process exit is set once, however often the registry empties and fills again.
#include "dtmbase/closing_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>

#include "dtmbase/release_threads.h"

namespace {

using namespace std::chrono_literals;

TEST(ClosingThreads, AHostWaitsForThemWithinALimitOrForGood) {
  std::latch go(1);
  std::atomic<bool> ran{false};
  ASSERT_TRUE(dtmbase::StartClosingThread([&] {
    go.wait();
    ran = true;
  }));
  EXPECT_FALSE(dtmbase::WaitForClosingThreads(0ms));
  go.count_down();
  dtmbase::WaitForClosingThreads();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(dtmbase::WaitForClosingThreads(0ms));
}

TEST(ClosingThreads, AClosingThreadThatWaitsForAllDoesNotWaitForItself) {
  std::atomic<bool> waited{false};
  ASSERT_TRUE(dtmbase::StartClosingThread([&] {
    dtmbase::WaitForClosingThreads();
    waited = dtmbase::WaitForClosingThreads(0ms);
  }));
  dtmbase::WaitForClosingThreads();
  EXPECT_TRUE(waited);
}

TEST(ClosingThreads, WithoutAThreadToGiveTheWorkIsLeftToTheCaller) {
  std::atomic<bool> ran{false};
  dtmbase::RefuseReleaseThreadsForTests(true);
  const bool started = dtmbase::StartClosingThread([&] { ran = true; });
  dtmbase::RefuseReleaseThreadsForTests(false);
  EXPECT_FALSE(started);
  dtmbase::WaitForClosingThreads();
  EXPECT_FALSE(ran);
}

TEST(ClosingThreads, TheJoinAtExitIsSetOnceHoweverOftenTheyStartAfterAllEnded) {
  for (int k = 0; k < 20; ++k) {
    ASSERT_TRUE(dtmbase::StartClosingThread([] {}));
    dtmbase::WaitForClosingThreads();
  }
  EXPECT_EQ(dtmbase::ClosingThreadExitHooks(), 1);
}

}  // namespace
