// The control on KRG60PDTM over a slow simulated bus when another writer gets to the device first: a
// Write already on its way, built from bytes read before a download or another control's Write, is
// refused whole by the DTM and named by field, so the device keeps what the other writer put there.
#include <chrono>
#include <string>
#include <vector>

#include "control_on_krg60.h"
#include "dtmbase/ui_manager.h"

namespace {

using krg60ui_e2e::DataSetValues;

// The refusal of a write built from bytes another writer changed since: named by field, while the page
// is read again or after.
bool Names(const std::u16string& status, const std::u16string& label) {
  const bool why = status.ends_with(u" was written to the device since it was read: open the page again") ||
                   status.ends_with(u" is still being read from the device");
  return status.starts_with(u"Not written: ") && status.find(label) != std::u16string::npos && why;
}

class WriteBehindOtherWriterOnBus : public krg60ui_e2e::ControlOnKrg60 {
 protected:
  // Runs both controls and the DTM's notes without moving the clock.
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      Env().Pump();
      if (other) other->Window().Env().Pump();
      Core().GetUIManager().WaitIdle();
    }
  }
  std::u16string DeviceNow(int slot, int index) {
    const auto reply = bus_.Read(kAddress, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index));
    return reply.Ok() ? reply.data : u"?";
  }
};

// A writes damping 5 while the device is slow; before A's write reached the device, B changes the
// target mode and writes with the damping it read before. B's write reaches nothing, B is told why,
// and the device keeps A's damping.
TEST_F(WriteBehindOtherWriterOnBus, AWriteBuiltBeforeAnotherControlsWriteIsRefusedWhole) {
  BothOnAI3();
  bus_.HangAccesses(kAddress);
  ASSERT_TRUE(control->Txt(29).Type(u"5"));
  control->WriteButton().Click();
  ASSERT_TRUE(BothUntil([&] { return bus_.WaitForHungAccesses(1, std::chrono::milliseconds(5)); }));
  ASSERT_TRUE(other->Combo(u"cmbAITarget").SelectText(u"Man"));
  other->WriteButton().Click();
  Settle();
  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(BothUntil([&] {
    return WritesTo(3, 32).size() >= 1 && Names(other->StatusBar().PanelText(4), u"Damping");
  })) << Narrow(other->StatusBar().PanelText(4));
  Settle();
  Advance(2000);
  other->Window().Env().Pump();
  ASSERT_TRUE(Answered(*control));
  ASSERT_TRUE(Answered(*other));
  Settle();
  EXPECT_EQ(WritesTo(3, 32), std::vector<std::u16string>{u"40A00000"});
  EXPECT_EQ(WritesTo(3, 21).size(), 1u) << "B's target went out with the old damping";
  EXPECT_EQ(DeviceNow(3, 32), u"40A00000");
  EXPECT_EQ(control->StatusBar().PanelText(4), u"");
  EXPECT_EQ(control->Txt(29).Text(), u"5.000");
  // B's refusal stays named after its page was read again; the target it typed is still to write.
  EXPECT_TRUE(Names(other->StatusBar().PanelText(4), u"Damping")) << Narrow(other->StatusBar().PanelText(4));
  EXPECT_EQ(other->Txt(29).Text(), u"5.000");
}

// The frame downloads while the device is slow; the user types EU 100% on the Trd 1 tab, read before
// the download, and presses Write while the download still runs. The Write reaches nothing, is
// named, and the device keeps the downloaded record.
TEST_F(WriteBehindOtherWriterOnBus, AWriteSentWhileADownloadRunsIsRefusedWhole) {
  StartOnline(*control);
  std::vector<std::u16string> set = DataSetValues();
  set[3] = u"44960000C2C8000003EA03";  // 1200, -100, degF, point 3
  ASSERT_EQ(Write(u"92", set), S_OK);
  Hold({{13, 28, u"44548000C348000003E902"}});  // 850, -200, degC, point 2
  bus_.ClearAccessLogs();
  ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
  ASSERT_TRUE(Answered(*control));
  ASSERT_EQ(control->Txt(1).Text(), u"850.00");

  bus_.HangAccesses(kAddress);
  ASSERT_TRUE(RequestDownload(u"down"));
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  ASSERT_TRUE(control->Txt(1).Type(u"500"));
  control->WriteButton().Click();
  Settle();
  bus_.ReleaseHang(kAddress);
  WaitFinished("OnDownloadFinished");
  Settle();
  ASSERT_TRUE(Answered(*control));
  Advance(2000);
  ASSERT_TRUE(Answered(*control));
  Settle();
  EXPECT_EQ(WritesTo(13, 28), std::vector<std::u16string>{u"44960000C2C8000003EA03"});
  EXPECT_EQ(DeviceNow(13, 28), u"44960000C2C8000003EA03");
  EXPECT_TRUE(Names(control->StatusBar().PanelText(4), u"EU 0%"))
      << Narrow(control->StatusBar().PanelText(4));
}

// B has typed damping 7 and not pressed Write when A writes the target mode: B's page is read again
// on A's write, the typed 7 stays, marked as changed, and B's Write puts it on the device.
TEST_F(WriteBehindOtherWriterOnBus, AValueTypedBeforeAnotherControlsWriteStaysTyped) {
  BothOnAI3();
  ASSERT_TRUE(other->Txt(29).Type(u"7"));
  ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Man"));
  control->WriteButton().Click();
  // B's page read again after A's write shows A's target.
  ASSERT_TRUE(BothUntil([&] { return other->Combo(u"cmbAITarget").Text() == u"Man"; }));
  ASSERT_TRUE(Answered(*other));
  Settle();
  EXPECT_EQ(other->Txt(29).Text(), u"7");
  EXPECT_EQ(other->Txt(29).BackColor(), krg60ui::kPendingEditColour);
  other->WriteButton().Click();
  ASSERT_TRUE(BothUntil([&] { return WritesTo(3, 32).size() == 2; }))
      << Narrow(other->StatusBar().PanelText(4));
  Advance(2000);
  ASSERT_TRUE(Answered(*other));
  Settle();
  EXPECT_EQ(DeviceNow(3, 32), u"40E00000");
  EXPECT_EQ(DeviceNow(3, 21), WritesTo(3, 21).front()) << "B undid A's target";
  EXPECT_EQ(other->StatusBar().PanelText(4), u"");
}

// EU 100% typed 500 on the Trd 1 tab and not written when the frame downloads: the page is read again,
// and the typed 500 stays, marked as changed.
TEST_F(WriteBehindOtherWriterOnBus, AValueTypedBeforeADownloadStaysTyped) {
  StartOnline(*control);
  std::vector<std::u16string> set = DataSetValues();
  set[3] = u"44960000C2C8000003EA03";  // 1200, -100, degF, point 3
  ASSERT_EQ(Write(u"92", set), S_OK);
  Hold({{13, 28, u"44548000C348000003E902"}});  // 850, -200, degC, point 2
  ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
  ASSERT_TRUE(Answered(*control));
  ASSERT_TRUE(control->Txt(1).Type(u"500"));
  ASSERT_TRUE(RequestDownload(u"down"));
  WaitFinished("OnDownloadFinished");
  Settle();
  ASSERT_TRUE(Answered(*control));
  Settle();
  EXPECT_EQ(control->Txt(1).Text(), u"500");
  EXPECT_EQ(control->Txt(1).BackColor(), krg60ui::kPendingEditColour);
}

}  // namespace
