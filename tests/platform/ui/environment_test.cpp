// Timers on the process clock, the posted-message queue and the message-box host.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "timing/clock.h"
#include "ui/timer.h"
#include "ui/widget.h"

namespace {

using namespace std::chrono_literals;

// Timers run on the process clock: the test holds it still and moves it.
class TimerTest : public ::testing::Test {
 protected:
  timing::ManualClock clock;
  ui::Panel root;
  // Milliseconds since the test began.
  std::int64_t Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(timing::Now() - start).count();
  }
  // Moves the clock by `ms` in steps of `step`, pumping after each as the user-interface thread does.
  void Run(std::int64_t ms, std::int64_t step = 1) {
    for (std::int64_t done = 0; done < ms; done += step) {
      clock.Advance(std::chrono::milliseconds(std::min(step, ms - done)));
      root.Env().Pump();
    }
  }
  const timing::TimePoint start = timing::Now();
};

TEST_F(TimerTest, AnArmedTimerTicksEveryIntervalOfTheProcessClock) {
  auto& timer = root.Add<ui::Timer>();
  std::vector<std::int64_t> at;
  timer.onTick = [&] { at.push_back(Elapsed()); };
  timer.SetInterval(5000);
  Run(4999, 7);
  EXPECT_TRUE(at.empty());
  timer.SetTimerEnabled(true);  // enabling starts a new period
  EXPECT_EQ(timer.DueAt(), timing::Now() + 5000ms);
  Run(15001);
  EXPECT_EQ(at, (std::vector<std::int64_t>{9999, 14999, 19999}));
}

TEST_F(TimerTest, NothingFiresUntilTheClockMovesAndTheTreePumps) {
  auto& timer = root.Add<ui::Timer>();
  timer.SetInterval(2000);
  timer.SetTimerEnabled(true);
  EXPECT_EQ(root.Env().Pump(), 0);
  clock.Advance(2000ms);
  EXPECT_EQ(timer.TickCount(), 0);  // due, but only a pump runs it
  EXPECT_EQ(root.Env().Pump(), 1);
  EXPECT_EQ(timer.TickCount(), 1);
}

TEST_F(TimerTest, ATimerThatDisablesItselfFiresOnce) {
  auto& timer = root.Add<ui::Timer>();
  timer.onTick = [&] { timer.SetTimerEnabled(false); };
  timer.SetInterval(2000);
  timer.SetTimerEnabled(true);
  clock.Advance(10000ms);
  root.Env().Pump();
  EXPECT_EQ(timer.TickCount(), 1);
  EXPECT_FALSE(timer.Armed());
}

TEST_F(TimerTest, IntervalZeroNeverFiresAndTimersFireInTimeOrder) {
  auto& idle = root.Add<ui::Timer>();
  idle.SetTimerEnabled(true);
  std::vector<int> order;
  auto& slow = root.Add<ui::Timer>();
  auto& fast = root.Add<ui::Timer>();
  slow.onTick = [&] { order.push_back(2); };
  fast.onTick = [&] { order.push_back(1); };
  slow.SetInterval(300);
  slow.SetTimerEnabled(true);
  fast.SetInterval(200);
  fast.SetTimerEnabled(true);
  clock.Advance(600ms);
  root.Env().Pump();
  // Every period due by now runs, in time order; at 600 ms both fall due: the one armed first fires first.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1}));
  EXPECT_EQ(idle.TickCount(), 0);
  // A destroyed timer leaves the tree's timers.
  root.Remove(fast);
  clock.Advance(300ms);
  root.Env().Pump();
  EXPECT_EQ(order.back(), 2);
}

TEST(TimerPump, MessagesPostedByATickRunInTheSamePump) {
  timing::ManualClock clock;
  ui::Panel root;
  auto& timer = root.Add<ui::Timer>();
  int ran = 0;
  timer.onTick = [&] { root.Env().queue.Post([&] { ++ran; }); };
  timer.SetInterval(100);
  timer.SetTimerEnabled(true);
  clock.Advance(100ms);
  EXPECT_EQ(root.Env().Pump(), 2);
  EXPECT_EQ(ran, 1);
}

TEST(MessageQueue, MessagesFromOtherThreadsRunWhenPumped) {
  ui::Panel window;
  auto& queue = window.Env().queue;
  int ran = 0;
  std::thread poster([&] { queue.Post([&] { ++ran; }); });
  EXPECT_EQ(queue.WaitAndPump(2000) + queue.Pump(), 1);
  poster.join();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(queue.Empty());
}

TEST(MessageBoxHost, RecordsEachBoxAndAnswersAsQueued) {
  ui::MessageBoxHost host;
  EXPECT_EQ(host.Show(u"Device is Disconnected!", u"Information", ui::MB_OK | ui::MB_ICONINFORMATION),
            ui::IDOK);
  EXPECT_EQ(host.Show(u"Sure?", u"Q", ui::MB_YESNO), ui::IDYES);
  host.QueueAnswer(ui::IDNO);
  EXPECT_EQ(host.Show(u"Sure?", u"Q", ui::MB_YESNO), ui::IDNO);
  ASSERT_EQ(host.Shown().size(), 3u);
  EXPECT_EQ(host.Shown()[0].text, u"Device is Disconnected!");
  EXPECT_EQ(host.Shown()[0].flags, ui::MB_ICONINFORMATION);
}

}  // namespace
