// The test clock with its timers, the posted-message queue and the message-box host.
#include <gtest/gtest.h>

#include <thread>

#include "ui/timer.h"
#include "ui/widget.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  ui::Panel root;
  ui::Clock& clock() { return root.Env().clock; }
};

TEST_F(ClockTest, AnArmedTimerTicksEveryInterval) {
  auto& timer = root.Add<ui::Timer>();
  std::vector<std::int64_t> at;
  timer.onTick = [&] { at.push_back(clock().Now()); };
  timer.SetInterval(5000);
  clock().Advance(4999);
  EXPECT_TRUE(at.empty());
  timer.SetTimerEnabled(true);  // enabling starts a new period
  clock().Advance(15000);
  EXPECT_EQ(at, (std::vector<std::int64_t>{9999, 14999, 19999}));
  EXPECT_EQ(clock().Now(), 19999);
}

TEST_F(ClockTest, ATimerThatDisablesItselfFiresOnce) {
  auto& timer = root.Add<ui::Timer>();
  timer.onTick = [&] { timer.SetTimerEnabled(false); };
  timer.SetInterval(2000);
  timer.SetTimerEnabled(true);
  clock().Advance(10000);
  EXPECT_EQ(timer.TickCount(), 1);
  EXPECT_FALSE(timer.Armed());
}

TEST_F(ClockTest, IntervalZeroNeverFiresAndTimersFireInTimeOrder) {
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
  clock().Advance(600);
  // At 600 ms both fall due: the one armed first fires first.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1}));
  EXPECT_EQ(idle.TickCount(), 0);
  // A destroyed timer leaves the clock.
  root.Remove(fast);
  clock().Advance(300);
  EXPECT_EQ(order.back(), 2);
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
