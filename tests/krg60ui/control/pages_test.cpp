// The renderers fill the pages from answers; Write sends the tab shown under its code.
#include "com/text.h"
#include "control_fixture.h"
#include "xml/dom.h"

namespace krg60ui_test {
namespace {

using krg60ui::kLoadedColour;
using krg60ui::kPendingEditColour;

// Txt(53) is clicked but not typed into, which is enough to turn it the pending colour. The answer
// must still replace its text and put the loaded colour back, because a click alone is not an
// edit. The connection is not opened first, so the rendering must not depend on the online state.
TEST_F(ControlTest, IdentificationAnswerFillsThePage) {
  ClickNode(u"Device Identification");
  control->Txt(53).Click();
  EXPECT_EQ(control->Txt(53).BackColor(), kPendingEditColour);
  // The tag's five characters are followed by four zero bytes, which must not reach the text box:
  // 5441472D31 reads as TAG-1 and the rest is dropped.
  Answer(100, Reply({{u"PHYTag", u"5441472D3100000000"},
                     {u"PHYManufacturer", u"4E3A"},
                     {u"TRDOrderingCode", u"4B524736302D50"},
                     {u"PHYFirmware", u"312E30"},
                     {u"PHYHardware", u"41"},
                     {u"PHYDevSerialNumber", u"3132"},
                     {u"TRDMainBoardSN", u"0012D687"},
                     {u"PHYGSDIdentNumSelector", u"01"},
                     {u"PHYWriteProtection", u"0999"},
                     {u"PHYDeviceID", u"4B524736"}}));
  EXPECT_EQ(control->Txt(53).Text(), u"TAG-1");
  EXPECT_EQ(control->Txt(53).BackColor(), kLoadedColour);
  // A manufacturer code the control knows is shown as a name. The next test sends 0026, for which
  // it shows the plain decimal number instead.
  EXPECT_EQ(control->Txt(52).Text(), u"Korlen");
  EXPECT_EQ(control->Txt(50).Text(), u"KRG60-P");
  // The serial number is a 32-bit binary value, unlike the ordering code and device ID, which are
  // hex-coded characters: 0x0012D687 is 1234567 in decimal.
  EXPECT_EQ(control->Txt(46).Text(), u"1234567");
  EXPECT_EQ(control->Txt(45).Text(), u"Manufacturer Specific");
  EXPECT_EQ(control->Txt(54).Text(), u"Write Unlocked");
  EXPECT_EQ(control->Txt(51).Text(), u"KRG6");
}

// Tags are rendered in sequence, so a short answer fills the fields up to the gap and leaves the
// later ones as they were. Here the ordering code is the first tag missing, and its box Txt(50)
// must keep "old".
TEST_F(ControlTest, RendererStopsAtTheFirstMissingTag) {
  control->Txt(50).SetText(u"old");
  ClickNode(u"Device Identification");
  Answer(100, Reply({{u"PHYTag", u"41"}, {u"PHYManufacturer", u"0026"}}));
  EXPECT_EQ(control->Txt(53).Text(), u"A");
  // 0x0026 is 38.
  EXPECT_EQ(control->Txt(52).Text(), u"38");
  EXPECT_EQ(control->Txt(50).Text(), u"old");
  ClickNode(u"Device Identification");
  Answer(100, u"<ViewData><ControlData tag='PHYTag' value='42'");  // not well-formed
  // 42 would read as "B". The "A" left from the previous answer shows that a document that cannot
  // be parsed changes nothing, even though its first tag could be made out.
  EXPECT_EQ(control->Txt(53).Text(), u"A");
}

// One answer fills lists, boxes and a unit caption. The scale record packs EU 100% (42C80000 =
// 100), EU 0% (00000000 = 0), a two-byte unit code (03E9 = °C) and one last byte, so a single tag
// feeds two boxes, the unit list and the caption.
TEST_F(ControlTest, AnalogInputBasicSettingsAnswer) {
  GoOnline();
  ClickNode(u"Analog Input 3");
  control->Combo(u"cmbChannel").Select(1);
  // Choosing an entry marks the list as pending. The answer that arrives afterwards must clear
  // that mark as well as set the entry.
  EXPECT_EQ(control->Combo(u"cmbChannel").BackColor(), kPendingEditColour);
  Answer(300, Reply({{u"AITarget", u"08"},
                     {u"AIActual", u"089808"},
                     {u"AIChannel", u"0108"},
                     {u"AIDamping", u"3F000000"},
                     {u"AIScaleOutput", u"42C800000000000003E900"}}));
  EXPECT_EQ(control->Combo(u"cmbAITarget").Text(), u"Auto");
  EXPECT_EQ(control->Combo(u"cmbAIActual").Text(), u"Auto");
  // The channel's high byte is the transducer input and its low byte the value taken from it: 0108
  // is input 1 with 08, shown as PV.
  EXPECT_EQ(control->Combo(u"cmbChannel").Text(), u"PV");
  EXPECT_EQ(control->Combo(u"cmbChannel").BackColor(), kLoadedColour);
  // Damping is shown with three decimals, the scale ends with two.
  EXPECT_EQ(control->Txt(29).Text(), u"0.500");
  EXPECT_EQ(control->Txt(129).Text(), u"100.00");
  EXPECT_EQ(control->Txt(130).Text(), u"0.00");
  EXPECT_EQ(control->Combo(u"cmbAIUnitOutScale").Text(), u"°C");
  EXPECT_EQ(control->Caption(u"lbArray(162)").Text(), u"°C");

  // A target mode the list does not hold ends the renderer before anything else changes.
  ClickNode(u"Analog Input 3");
  Answer(300, Reply({{u"AITarget", u"04"}, {u"AIActual", u"08"}, {u"AIChannel", u"0000"}}));
  EXPECT_EQ(control->Combo(u"cmbAITarget").CurSel(), ui::ComboBox::kNone);
  // 0000 is the code written for "Disconnected", so an empty selection shows that the channel was
  // not reached. It also shows that "PV" from the first answer did not survive opening the node
  // again.
  EXPECT_EQ(control->Combo(u"cmbChannel").CurSel(), ui::ComboBox::kNone);
}

// Both tabs take their unit from the AIUnit scale record, where 04BB stands for mA; the limits
// themselves are plain floats, such as 42BE0000 = 95.
TEST_F(ControlTest, AlarmListsAndFailSafe) {
  GoOnline();
  ClickNode(u"Analog Input 1");
  SelectTab(u"SSTabAI", 1);
  Answer(400, Reply({{u"AIUpperLimAlarm", u"42BE0000"},
                     {u"AIUpperLimWarning", u"42B40000"},
                     {u"AILowerLimAlarm", u"41200000"},
                     {u"AILowerLimWarning", u"40A00000"},
                     {u"AILimHysteresis", u"3F800000"},
                     {u"AIUnit", u"42C800000000000004BB00"},
                     {u"AICurrAlarm", u"8200000000000000"}}));
  EXPECT_EQ(control->Txt(120).Text(), u"95.000");
  EXPECT_EQ(control->Combo(u"cmbAIUnitAlarm").Text(), u"mA");
  ui::ListView& alarms = control->List(u"ListAIAlarm");
  // The first alarm byte, 82, has two bits set, and each gives one row. The row texts end in a
  // space, which the exact comparisons below include.
  ASSERT_EQ(alarms.RowCount(), 2);
  EXPECT_EQ(alarms.ItemText(0, 0), u"Upper Limit Alarm ");
  EXPECT_EQ(alarms.ItemText(1, 0), u"Parameter Modification ");

  SelectTab(u"SSTabAI", 2);
  Answer(500, Reply({{u"AIUnit", u"42C800000000000004BB00"},
                     {u"AIFailSafeType", u"03"},
                     {u"AIFailSafeValue", u"41480000"}}));
  // AIUnit comes before the fail-safe type, so the unit is already set when the type turns out to
  // match no entry.
  EXPECT_EQ(control->Combo(u"cmbAIFailSafeUnit").Text(), u"mA");
  EXPECT_EQ(control->Combo(u"cmbAI1FailSafeType").CurSel(), ui::ComboBox::kNone);
  // 41480000 is 12.5, yet the box stays empty: the unmatched type 03 ends the rendering before the
  // value.
  EXPECT_EQ(control->Txt(30).Text(), u"");
}

// One write to be checked: how to reach the tab, what to enter there and what must be sent. An
// empty tabs name means that the node has no tab to select, and tab counts from 0.
struct WriteCase {
  const char* name;
  std::u16string node;
  std::u16string tabs;
  int tab;
  std::function<void(krg60ui::UserCntrl&)> edit;
  std::u16string code;
  std::vector<std::u16string> attributes;  // the first ones; "None" after them
};

class WriteTest : public ControlTest, public ::testing::WithParamInterface<WriteCase> {};

// The edit runs after the node and tab are open, so that it acts on the page Write will send.
// Write picks its request code from the tab shown, which is why each case navigates there first.
TEST_P(WriteTest, SendsTheTabShown) {
  const WriteCase& c = GetParam();
  GoOnline();
  ClickNode(c.node);
  if (!c.tabs.empty()) SelectTab(c.tabs, c.tab);
  c.edit(*control);
  control->WriteButton().Click();
  ASSERT_EQ(LastRequest().kind, u"write");
  EXPECT_EQ(LastRequest().code, c.code);
  // All 36 attributes are compared, not just those the case lists, so a value that slips into a
  // later attribute fails the test too. Attributes are numbered from 1, hence the i + 1.
  for (std::size_t i = 0; i < 36; ++i) {
    const std::u16string want = i < c.attributes.size() ? c.attributes[i] : u"None";
    EXPECT_EQ(Attribute(LastRequest(), static_cast<int>(i) + 1), want) << i + 1;
  }
  EXPECT_EQ(control->StatusBar().PanelText(4), krg60ui::kWriting);
}

// Picks a list entry by its text and fails if the list has no such entry. A failed ASSERT_TRUE
// leaves this helper only: the rest of the edit and the test body still run, so later mismatches
// may follow from the first failure.
void Pick(krg60ui::UserCntrl& control, const char16_t* list, const char16_t* text) {
  ASSERT_TRUE(control.Combo(list).SelectText(text)) << Narrow(list);
}

// Each case name becomes part of a test name, so it must be unique and made of letters and digits.
// In the first case the typed blanks are trimmed and the tag is filled with zeros to 32 bytes: 10
// digits for TAG-1 plus 54 zeros make 64.
INSTANTIATE_TEST_SUITE_P(
    Pages, WriteTest,
    ::testing::Values(WriteCase{"Tag",
                                u"Device Identification",
                                u"",
                                0,
                                [](krg60ui::UserCntrl& c) { c.Txt(53).Type(u"  TAG-1  "); },
                                u"1",
                                {u"5441472D31" + std::u16string(54, u'0')}},
                      WriteCase{"AIBasic",
                                u"Analog Input 3",
                                u"",
                                0,
                                [](krg60ui::UserCntrl& c) {
                                  // Attributes follow the order target mode, channel, damping,
                                  // scale, then the number of the analog input taken from the
                                  // node. "Disconnected" gives channel 0000 without an input
                                  // number in its high byte, and damping 2 becomes 40000000.
                                  Pick(c, u"cmbAITarget", u"Auto");
                                  Pick(c, u"cmbChannel", u"Disconnected");
                                  c.Txt(29).Type(u"2");
                                  c.Txt(129).Type(u"100");
                                  c.Txt(130).Type(u"0");
                                  Pick(c, u"cmbAIUnitOutScale", u"°C");
                                },
                                u"2",
                                {u"08", u"0000", u"40000000", u"42C800000000000003E900", u"3"}},
                      WriteCase{"AIAlarmWithEmptyBox",
                                u"Analog Input 10",
                                u"SSTabAI",
                                1,
                                [](krg60ui::UserCntrl& c) {
                                  // Txt(123) is left empty on purpose. Its attribute is sent as
                                  // "None" and keeps its place, so the hysteresis stays fifth and
                                  // the input number sixth.
                                  c.Txt(120).Type(u"95");
                                  c.Txt(121).Type(u"90");
                                  c.Txt(122).Type(u"10");
                                  c.Txt(124).Type(u"1");
                                },
                                u"3",
                                {u"42BE0000", u"42B40000", u"41200000", u"None", u"3F800000", u"10"}},
                      WriteCase{"AIFailSafe",
                                u"Analog Input 2",
                                u"SSTabAI",
                                2,
                                [](krg60ui::UserCntrl& c) {
                                  // A typed 0 is a value, sent as 00000000, and must not be
                                  // treated like an empty box, which gives "None".
                                  Pick(c, u"cmbAI1FailSafeType", u"Use Wrong Value");
                                  c.Txt(30).Type(u"0");
                                },
                                u"4",
                                {u"02", u"00000000", u"2"}},
                      WriteCase{"AISimulate",
                                u"Analog Input 2",
                                u"SSTabAI",
                                3,
                                [](krg60ui::UserCntrl& c) {
                                  // The three fields are joined into one attribute: status 00,
                                  // value 41400000 (12) and the enable byte 01.
                                  Pick(c, u"cmbAIStatusSim", u"Bad & Non-specific");
                                  c.Txt(172).Type(u"12");
                                  Pick(c, u"cmbSimulateEnable", u"Active");
                                },
                                u"5",
                                {u"004140000001", u"2"}},
                      WriteCase{"AIModeBlockManual",
                                u"Analog Input 2",
                                u"SSTabAI",
                                4,
                                [](krg60ui::UserCntrl& c) {
                                  // Here the value comes before its status, the reverse of the
                                  // simulation record: 42480000 is 50 and 63 is the picked status.
                                  // The mode, 10 for "Man", follows as its own attribute.
                                  Pick(c, u"cmbAITargetMode", u"Man");
                                  Pick(c, u"cmbStatusAIModeBlock", u"Good (NC)");
                                  c.Txt(125).Type(u"50");
                                },
                                u"6",
                                {u"4248000063", u"10", u"2"}},
                      WriteCase{"Transducer3",
                                u"Transducer",
                                u"SSTabTRD",
                                2,
                                [](krg60ui::UserCntrl& c) {
                                  // Transducer tabs have consecutive codes: tab index 2 is written
                                  // under 16 and index 9 under 23. The expected scale is two
                                  // adjacent literals that join into 41A00000 (20), 40800000 (4),
                                  // 04BB (mA) and 00; the break falls inside the unit code.
                                  c.Txt(6).Type(u"20");
                                  c.Txt(5).Type(u"4");
                                  Pick(c, u"cmbUnitOutputTRD3", u"mA");
                                },
                                u"16",
                                {u"41A00000408000000"
                                 u"4BB00"}},
                      WriteCase{"Transducer10",
                                u"Transducer",
                                u"SSTabTRD",
                                9,
                                [](krg60ui::UserCntrl& c) {
                                  // Unlike the third input's case, this one sends a measured type
                                  // first, which moves the scale to the second attribute. 41200000
                                  // is 10 and 04D8 is V.
                                  Pick(c, u"cmbMeasuredTypeTRD10", u"Voltage");
                                  c.Txt(33).Type(u"10");
                                  c.Txt(32).Type(u"0");
                                  Pick(c, u"cmbUnitOutputTRD10", u"V");
                                },
                                u"23",
                                {u"02", u"412000000000000004D800"}},
                      WriteCase{"FactoryReset",
                                u"Factory",
                                u"SSTabFactory",
                                2,
                                [](krg60ui::UserCntrl& c) { Pick(c, u"cmbFactoryReset", u"Warm Startup"); },
                                u"32",
                                {u"09CA"}},
                      WriteCase{"GSD",
                                u"Factory",
                                u"SSTabFactory",
                                1,
                                [](krg60ui::UserCntrl& c) { Pick(c, u"CmbGSD", u"Profile Specific"); },
                                u"31",
                                {u"00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlTest, WriteNeedsTheConnectionAndCompleteValues) {
  ClickNode(u"Factory");
  control->Combo(u"cmbFactoryReset").SelectText(u"Warm Startup");
  SelectTab(u"SSTabFactory", 2);
  // Counted after the navigation, because opening pages may send requests of its own.
  const std::size_t sent = dtm->requests.size();
  control->WriteButton().Click();  // state still empty: not connected
  EXPECT_EQ(dtm->requests.size(), sent);

  GoOnline();
  ClickNode(u"Transducer");
  control->Txt(1).Type(u"20");  // "EU 0%" empty and no unit: no complete scale record
  control->WriteButton().Click();
  // The newest request is still a read, so the click on Write sent nothing.
  EXPECT_EQ(LastRequest().kind, u"read");
  // The unit is checked before the numbers: with both the unit and EU 0% missing, the message
  // names the unit, and the missing number is reported once the unit is chosen.
  EXPECT_EQ(control->StatusBar().PanelText(4), u"Not written: Output Scale unit has nothing chosen");
  control->Combo(u"cmbUnitOutputTRD1").SelectText(u"mA");
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().kind, u"read");
  EXPECT_EQ(control->StatusBar().PanelText(4), u"Not written: Output Scale needs every one of its values");
  control->Txt(2).Type(u"4");
  control->Txt(1).Type(u"12.5x");  // refused by the number codec
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().kind, u"read");
  // The refused text is quoted in the message, and the limit given is about the largest
  // single-precision float, the format the scale is sent in.
  EXPECT_EQ(control->StatusBar().PanelText(4),
            u"Not written: Output Scale EU 100% \"12.5x\" is no number (up to 3.4E38)");
  // A refused write must not start the delayed read that follows a real one.
  EXPECT_FALSE(control->TimerNamed(u"TimerReadAfterWrite").Armed());
}

TEST_F(ControlTest, ChannelIsWrittenForTheInputTheDeviceReported) {
  GoOnline();
  ClickNode(u"Analog Input 2");
  // Fills what the basic tab needs for a write but leaves damping, Txt(29), alone, so the last
  // check can tell whether the device's value is sent back.
  const auto fillTab = [this](const char16_t* channel) {
    control->Combo(u"cmbAITarget").SelectText(u"Auto");
    control->Combo(u"cmbChannel").SelectText(channel);
    control->Txt(129).Type(u"100");
    control->Txt(130).Type(u"0");
    control->Combo(u"cmbAIUnitOutScale").SelectText(u"°C");
  };
  // No channel reported yet: the block connects to its own transducer input.
  fillTab(u"PV");
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"2");
  // 02 is the number of the node's own input and 08 stands for PV.
  EXPECT_EQ(Attribute(LastRequest(), 2), u"0208");
  ClickNode(u"Analog Input 2");
  Answer(300, Reply({{u"AITarget", u"08"},
                     {u"AIActual", u"08"},
                     {u"AIChannel", u"030A"},
                     {u"AIDamping", u"00000000"},
                     {u"AIScaleOutput", u"42C800000000000003E900"}}));
  fillTab(u"Sec. Value 2");
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"2");
  // The device reported 030A, so input 3 is kept and just the low byte changes, to 0B for the
  // newly picked value. Building the channel from the node number would give 020B and connect the
  // block to another transducer.
  EXPECT_EQ(Attribute(LastRequest(), 2), u"030B");
  // Damping was not typed, so it goes back as the answer's 00000000.
  EXPECT_EQ(Attribute(LastRequest(), 3), u"00000000");
}

TEST_F(ControlTest, ReadAfterWriteReadsThePageShownTwoSecondsLater) {
  // Start-up has to be over first, since its own timed reads would upset the request counts below.
  PastStartUp();
  GoOnline();
  ClickNode(u"Factory");
  SelectTab(u"SSTabFactory", 1);
  control->Combo(u"CmbGSD").SelectText(u"Manufacturer Specific");
  control->WriteButton().Click();
  Env().Pump();  // the state answer: the write goes
  ClickNode(u"Analog Input 5");
  SelectTab(u"SSTabAI", 4);
  // Taken after moving to the other page, so that the reads sent by the clicks are not counted as
  // the delayed ones.
  const std::size_t sent = PageRequests().size();
  Advance(2000);
  // The page shown, then the page written, whose answer judges the write.
  ASSERT_EQ(PageRequests().size(), sent + 2);
  const Request shown = PageRequests()[sent];
  EXPECT_EQ(shown.code, u"7");
  EXPECT_EQ(Attribute(shown, 1), u"5");
  EXPECT_EQ(LastRequest().code, u"44");
  EXPECT_EQ(Attribute(LastRequest(), 1), u"None");
  Advance(5000);
  // The delayed read happens once per write; the timer does not repeat.
  EXPECT_EQ(PageRequests().size(), sent + 2);

  // Disconnected at the tick: nothing is read.
  SelectTab(u"SSTabAI", 0);
  // A complete set of values is needed here, or Write would refuse and there would be no delayed
  // read to suppress.
  control->Combo(u"cmbAITarget").Select(0);
  control->Combo(u"cmbChannel").SelectText(u"Disconnected");
  control->Txt(129).Type(u"1");
  control->Txt(130).Type(u"0");
  control->Combo(u"cmbAIUnitOutScale").Select(0);
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"2");
  Answer(0, kOffline);
  // The state changed after the write and before the two seconds were up, so the connection has to
  // be checked when the timer fires, not when it is armed.
  const std::size_t written = PageRequests().size();
  Advance(2000);
  EXPECT_EQ(PageRequests().size(), written);
}

// One answer, 4400, serves every Factory tab, so all three lists are filled whichever tab is in
// front.
TEST_F(ControlTest, FactoryAnswerSelectsAllThreeChoices) {
  ClickNode(u"Factory");
  Answer(4400, Reply({{u"BackupRestore", u"03"}, {u"GSDIdentNumber", u"01"}, {u"FactoryReset", u"0A98"}}));
  EXPECT_EQ(control->Combo(u"CmbBackupRestore").Text(), u"Restore Trd Blk Default Data");
  EXPECT_EQ(control->Combo(u"CmbGSD").Text(), u"Manufacturer Specific");
  EXPECT_EQ(control->Combo(u"cmbFactoryReset").Text(), u"Factory Reset Address");
  EXPECT_EQ(control->Combo(u"cmbFactoryReset").BackColor(), kLoadedColour);
  SelectTab(u"SSTabFactory", 1);
  Answer(4400, Reply({{u"BackupRestore", u"02"}, {u"GSDIdentNumber", u"00"}, {u"FactoryReset", u"0000"}}));
  // The answer carries 00, which the GSD write case pairs with "Profile Specific", yet the list
  // keeps its earlier choice.
  EXPECT_EQ(control->Combo(u"CmbGSD").Text(), u"Manufacturer Specific");
}

}  // namespace
}  // namespace krg60ui_test
