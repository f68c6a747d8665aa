// What the user types or picks while a read is out, and how each Write is judged, over the simulated bus.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "control_on_krg60.h"
#include "krg60ui/codecs/fields.h"

namespace {

using krg60::test::Access;

class TypedValuesOverAnswers : public krg60ui_e2e::ControlOnKrg60 {
 protected:
  void StartOnline() { ControlOnKrg60::StartOnline(*control); }
  bool Answered() { return ControlOnKrg60::Answered(*control); }
  std::u16string Status() const { return control->StatusBar().PanelText(4); }
  std::u16string Dev(int slot, int index) {
    return com::BytesToHex(
        *bus_.Value(kAddress, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index)));
  }
};

// A unit the user picks while the page opened again is being read: the answer must not put the
// device's unit back silently.

TEST_F(TypedValuesOverAnswers, Trd1UnitPickedWhileReopenedReadIsOutSurvivesTheAnswer) {
  Hold({{13, 28, u"44548000C348000003E902"}});
  StartOnline();
  ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
  ASSERT_TRUE(Answered());
  bus_.ClearAccessLogs();
  bus_.HangAccesses(kAddress);
  ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  ASSERT_TRUE(control->Combo(u"cmbUnitOutputTRD1").SelectText(u"°F"));
  ASSERT_TRUE(control->Txt(1).Type(u"500"));
  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(control->Txt(1).Text(), u"500");
  EXPECT_EQ(control->Combo(u"cmbUnitOutputTRD1").Text(), u"°F") << "typed unit replaced by the answer";
  control->WriteButton().Click();
  ASSERT_TRUE(PumpUntil([&] { return !WritesTo(13, 28).empty(); })) << Narrow(Status());
  EXPECT_EQ(WritesTo(13, 28), std::vector<std::u16string>{u"43FA0000C348000003EA02"});
  Advance(2000);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(Status(), u"");
}

TEST_F(TypedValuesOverAnswers, Ai3UnitPickedWhileReopenedReadIsOutSurvivesTheAnswer) {
  HoldAI3();
  StartOnline();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
  ASSERT_TRUE(Answered());
  bus_.ClearAccessLogs();
  bus_.HangAccesses(kAddress);
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  ASSERT_TRUE(control->Combo(u"cmbAIUnitOutScale").SelectText(u"°C"));
  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(control->Combo(u"cmbAIUnitOutScale").Text(), u"°C") << "typed unit replaced by the answer";
  control->WriteButton().Click();
  Env().Pump();
  ASSERT_TRUE(PumpUntil([&] { return !WritesTo(3, 28).empty() || Status().rfind(u"Not", 0) == 0; }))
      << Narrow(Status());
  Advance(2000);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(Dev(3, 28), u"42C800000000000003E902") << Narrow(Status());
}

TEST_F(TypedValuesOverAnswers, Ao1UnitPickedWhileReopenedReadIsOutSurvivesTheAnswer) {
  Hold({{11, 21, u"08"}, {11, 22, u"080808"}});
  StartOnline();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Output 1"));
  ASSERT_TRUE(Answered());
  const std::u16string before = control->Combo(u"cmbUnitOutScale").Text();
  const std::u16string other = before == u"%" ? u"mA" : u"%";
  bus_.ClearAccessLogs();
  bus_.HangAccesses(kAddress);
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Output 1"));
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  ASSERT_TRUE(control->Combo(u"cmbUnitOutScale").SelectText(other));
  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(control->Combo(u"cmbUnitOutScale").Text(), other)
      << "typed unit replaced by the answer (device " << Narrow(before) << ")";
}

// The user writes the damping 5, types 6 and writes, and types 7 before the second Write is on the
// bus: the answers that come then never put what the device holds over the 7, and the next Write
// sends it. `holdJudgingRead`: the device is slow to answer the read that judges the first Write,
// sent before the second; otherwise the 7 is typed while the second Write waits for the DTM to tell
// that it is online.
TEST_F(TypedValuesOverAnswers, AValueTypedAgainBeforeTheWriteGoesOutlivesEveryAnswer) {
  StartOnline();
  for (const bool holdJudgingRead : {true, false}) {
    SCOPED_TRACE(holdJudgingRead ? "the judging read is held" : "the second Write waits to go");
    HoldAI3();
    ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
    ASSERT_TRUE(Answered());
    bus_.ClearAccessLogs();
    ASSERT_TRUE(control->Txt(29).Type(u"5"));
    control->WriteButton().Click();
    // The scale record is the last of the Write on the bus.
    ASSERT_TRUE(Reached({3, 28, u"42C8000000000000053E02"}));
    if (holdJudgingRead) bus_.HangAccesses(kAddress);
    ASSERT_TRUE(control->Txt(29).Type(u"6"));
    control->WriteButton().Click();
    if (holdJudgingRead) {
      ASSERT_TRUE(PumpUntil([&] { return bus_.WaitForHungAccesses(1, std::chrono::milliseconds(1)); }));
    }
    ASSERT_TRUE(control->Txt(29).Type(u"7"));
    if (holdJudgingRead) bus_.ReleaseHang(kAddress);
    ASSERT_TRUE(Reached({3, 32, u"40C00000"})) << Narrow(Status());
    ASSERT_TRUE(Answered());
    EXPECT_EQ(control->Txt(29).Text(), u"7") << "after the answers out when the second Write went";
    Advance(2000);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(control->Txt(29).Text(), u"7") << "after the read after the second Write";
    EXPECT_EQ(control->Txt(29).BackColor(), krg60ui::kPendingEditColour);
    EXPECT_EQ(Status(), u"");
    control->WriteButton().Click();
    ASSERT_TRUE(Reached({3, 32, u"40E00000"})) << Narrow(Status());
    Advance(2000);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Dev(3, 32), u"40E00000");
    EXPECT_EQ(control->Txt(29).Text(), u"7.000");
    EXPECT_EQ(Status(), u"");
  }
}

// The frame lets the communication go at once while the Write is on the bus and sets it again: what
// the status and the box show afterwards agrees with what the device holds.
TEST_F(TypedValuesOverAnswers, AWriteCutByAReleaseAndAConnectAgainIsToldAsTheDeviceHoldsIt) {
  HoldAI3();
  StartOnline();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
  ASSERT_TRUE(Answered());
  ASSERT_TRUE(control->Txt(29).Type(u"5"));
  bus_.ClearAccessLogs();
  bus_.HangAccesses(kAddress);
  control->WriteButton().Click();
  ASSERT_TRUE(PumpUntil([&] { return bus_.WaitForHungAccesses(1, std::chrono::milliseconds(1)); }));
  ASSERT_TRUE(PumpUntil([&] { return Status().empty(); }));
  VARIANT_BOOL released = VARIANT_FALSE;
  EXPECT_EQ(dtm_->ReleaseCommunication(&released), S_OK);
  bus_.ReleaseHang(kAddress);
  // The DTM may still hold its device connection from before: the connect then changes no state.
  Connect(false);
  ASSERT_TRUE(krg60::test::WaitUntil([&] { return Core().GetStateText() == u"Connected"; }));
  Env().Pump();
  Advance(2000);
  ASSERT_TRUE(Answered());
  ASSERT_TRUE(PumpUntil([&] { return control->connectionState == u"Connected"; }));
  // Whether the cut Write reached the device depends on when the release came; both are told true.
  if (Dev(3, 32) == u"40A00000") {
    EXPECT_EQ(control->Txt(29).Text(), u"5.000");
    EXPECT_EQ(Status(), u"");
  } else {
    EXPECT_NE(Status().find(u"Damping"), std::u16string::npos) << Narrow(Status());
  }
}

// A refused damping write on AI 3, then an AI 4 target write while the judging read of AI 3 is
// answered with AI 4 shown: AI 4's damping, which the text shows rounded, goes as the device's bytes.
TEST_F(TypedValuesOverAnswers, AnUnchangedFieldOfAnotherBlockGoesAsTheDevicesBytesAfterAJudgingRead) {
  HoldAI3();
  Hold({{4, 21, u"08"},
        {4, 22, u"080808"},
        {4, 30, u"0408"},
        {4, 32, u"3DFCB924"},
        {4, 28, u"42C8000000000000053E02"}});
  StartOnline();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
  ASSERT_TRUE(Answered());
  ASSERT_TRUE(WriteDampingTheDeviceRefuses());
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 4"));
  ASSERT_TRUE(Answered());
  ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Man"));
  control->WriteButton().Click();
  ASSERT_TRUE(Reached({4, 21, u"10"})) << Narrow(Status());
  Advance(2000);
  ASSERT_TRUE(Answered());
  for (const std::u16string& w : WritesTo(4, 32)) EXPECT_EQ(w, u"3DFCB924");
  EXPECT_TRUE(WritesTo(3, 32).size() == 1) << "nobody typed a second AI 3 damping";
  EXPECT_EQ(Dev(4, 32), u"3DFCB924");
  EXPECT_EQ(Status(), u"Not written: the device kept Damping");
}

// Display monitor 1: the user picks a decimal point and the physical block while the page opened
// again is being read. Both stay over the answer, the relative-index list holds the physical
// block's entries as after the user's pick, and the Write asks for a relative index rather than send
// the one the answer showed for another block.
TEST_F(TypedValuesOverAnswers, MonitorBlockPickedWhileReopenedReadIsOutKeepsItsRelativeIndexList) {
  Hold({{14, 24, u"07"},
        {14, 25, u"000A"},
        {14, 26, u"FF"},
        {14, 27, u"54454D50000000000000000000000000"},
        {14, 28, u"02"},
        {14, 29, u"00"}});
  StartOnline();
  ASSERT_TRUE(control->Tree().ClickNode(u"LCD Config"));
  ASSERT_TRUE(Answered());
  ASSERT_EQ(control->Combo(u"cmbDecimalPointMonit(0)").Text(), u"2");
  bus_.ClearAccessLogs();
  bus_.HangAccesses(kAddress);
  ASSERT_TRUE(control->Tree().ClickNode(u"LCD Config"));
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  ASSERT_TRUE(control->Combo(u"cmbDecimalPointMonit(0)").SelectText(u"3"));
  ASSERT_TRUE(control->Combo(u"cmbFunctionBlockMonit(0)").SelectText(u"Physical"));
  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(control->Combo(u"cmbDecimalPointMonit(0)").Text(), u"3");
  EXPECT_EQ(control->Combo(u"cmbFunctionBlockMonit(0)").Text(), u"Physical");
  ui::ComboBox& relIndex = control->Combo(u"cmbRelativeIndexMonit(0)");
  EXPECT_EQ(relIndex.Items(), std::vector<std::u16string>{u"User Index"});
  EXPECT_EQ(relIndex.Text(), u"");
  control->WriteButton().Click();
  Env().Pump();
  EXPECT_EQ(Status(), u"Not written: Relative Index has nothing chosen");
  EXPECT_TRUE(WritesTo(14, 24).empty());

  ASSERT_TRUE(relIndex.SelectText(u"User Index"));
  ASSERT_TRUE(control->Txt(114).Type(u"100"));
  control->WriteButton().Click();
  ASSERT_TRUE(Reached({14, 28, u"03"})) << Narrow(Status());
  Advance(2000);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(Dev(14, 24), u"00");
  EXPECT_EQ(Dev(14, 25), u"0064");
  EXPECT_EQ(Dev(14, 28), u"03");
  EXPECT_EQ(Status(), u"");
}
}  // namespace
