// The user-interface manager: deliveries in hand-over order on its own thread, from several calling
// threads together; skipping of controls without IUpdateUI; closing.
#include "dtmbase/ui_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "com/text.h"
#include "support/recording_control.h"

namespace krn::test {
namespace {

com::ComPtr<RecordingControl> Control(const std::string& name, std::shared_ptr<CallLog> log,
                                      bool update = true) {
  return com::ComPtr<RecordingControl>(new RecordingControl(name, update, std::move(log)));
}

TEST(UIManager, NotesFromTwoThreadsReachTwoControlsInTheOrderTheyWereHandedOver) {
  auto log = std::make_shared<CallLog>();
  auto first = Control("first", log);
  auto second = Control("second", log);
  first->SetUpdateDelay(std::chrono::milliseconds(1));  // the senders run ahead of the deliveries
  CUIManager manager;
  ASSERT_TRUE(manager.Register(u"first", u"i1", first));
  ASSERT_TRUE(manager.Register(u"second", u"i2", second));

  constexpr int kNotes = 100;
  auto send = [&](long base) {
    for (int i = 0; i < kNotes; ++i) manager.NotifyAll(base + i, u"note " + com::FormatDecimal(base + i));
  };
  std::thread a(send, 1000);
  std::thread b(send, 2000);
  a.join();
  b.join();
  manager.WaitIdle();

  const auto firstNotes = first->Updates();
  const auto secondNotes = second->Updates();
  ASSERT_EQ(firstNotes.size(), 2u * kNotes);
  EXPECT_EQ(firstNotes, secondNotes);  // one hand-over order for every control
  long lastA = 0, lastB = 0;
  for (const auto& [code, text] : firstNotes) {
    EXPECT_EQ(text, u"note " + com::FormatDecimal(code));
    long& last = code < 2000 ? lastA : lastB;
    EXPECT_GT(code, last);  // each sender's notes in its own order
    last = code;
  }
  // One NotifyAll hands a note to each control in registration order, and the thread keeps that
  // order: the deliveries alternate first, second.
  const auto sequence = log->Sequence();
  for (std::size_t i = 0; i < sequence.size(); ++i)
    EXPECT_EQ(sequence[i], i % 2 == 0 ? "control:first.UpdateUI" : "control:second.UpdateUI");
}

TEST(UIManager, AControlWithoutUpdateUIIsSkippedAndOthersStillGetTheirNotes) {
  auto log = std::make_shared<CallLog>();
  auto silent = Control("silent", log, false);
  auto listening = Control("listening", log);
  CUIManager manager;
  EXPECT_TRUE(manager.Register(u"silent", u"i1", silent));
  EXPECT_TRUE(manager.Register(u"listening", u"i2", listening));
  EXPECT_FALSE(manager.Register(u"again", u"i3", listening));
  manager.NotifyAll(1, u"<DTMInfo dataSetState='default' />");
  manager.NotifyAll(0, u"");  // an empty text is delivered too
  manager.WaitIdle();
  EXPECT_EQ(listening->Updates(), (std::vector<std::pair<long, std::u16string>>{
                                      {1, u"<DTMInfo dataSetState='default' />"}, {0, u""}}));
  EXPECT_TRUE(silent->Updates().empty());
}

TEST(UIManager, CloseAllAsksEveryControlToLetGoAndQueuesNothingAfterwards) {
  auto log = std::make_shared<CallLog>();
  auto control = Control("ui", log);
  CUIManager manager;
  manager.Register(u"ui", u"i1", control);
  manager.CloseAll();
  EXPECT_EQ(log->Count("PrepareToRelease"), 1u);
  EXPECT_EQ(manager.ControlCount(), 0u);
  manager.NotifyAll(5, u"late");
  manager.WaitIdle();
  EXPECT_TRUE(control->Updates().empty());
  EXPECT_FALSE(manager.Register(u"ui", u"i2", control));
}

TEST(UIManager, UnregisteredControlsGetNothingMore) {
  auto log = std::make_shared<CallLog>();
  auto control = Control("ui", log);
  CUIManager manager;
  manager.Register(u"ui", u"i1", control);
  manager.NotifyAll(1, u"a");
  manager.WaitIdle();
  EXPECT_TRUE(manager.Unregister(control.get()));
  EXPECT_FALSE(manager.Unregister(control.get()));
  manager.NotifyAll(2, u"b");
  manager.WaitIdle();
  EXPECT_EQ(control->Updates().size(), 1u);
  EXPECT_EQ(control->RefCount(), 1u);  // the manager let go of it
}

TEST(UIManager, StopEndsTheThreadAndDropsLaterNotes) {
  auto control = Control("ui", std::make_shared<CallLog>());
  CUIManager manager;
  manager.Register(u"ui", u"i1", control);
  manager.Stop();
  manager.NotifyAll(1, u"after stop");
  manager.WaitIdle();  // returns at once: nothing runs any more
  EXPECT_TRUE(control->Updates().empty());
}

}  // namespace
}  // namespace krn::test
