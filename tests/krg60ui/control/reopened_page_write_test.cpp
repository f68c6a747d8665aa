// A Write on a page opened again while its new read is out: the fields the user did not change still
// show the earlier visit, whose bytes the device may no longer hold, so the Write is refused by
// field until the answer; after it, an unchanged field goes back as the new answer's bytes.
#include <algorithm>
#include <string>
#include <vector>

#include "com/text.h"
#include "control_fixture.h"
#include "krg60ui/codecs/fields.h"

namespace krg60ui_test {
namespace {

struct ReopenCase {
  const char* name;
  const char16_t* node;
  std::vector<std::pair<const char16_t*, int>> tabs;  // tab clicks after the node
  bool reopensLastTab;  // opened again by its last tab alone, else by the node and its tabs
  long answer;
  TagValues earlier, now;                 // what the device held at the first visit and holds now
  std::pair<int, const char16_t*> typed;  // a box the user changes (0: none) and its text
  const char16_t* refusal;
  std::u16string code;
  std::vector<std::u16string> request;  // the first attributes of the Write after the answer
};

// A tag as the device pads it to 32 bytes.
std::u16string PaddedTag(const std::u16string& text) {
  std::u16string hex;
  for (const char16_t c : text) hex += com::BytesToHex({static_cast<std::uint8_t>(c)});
  while (hex.size() < 64) hex += u"20";
  return hex;
}

std::vector<ReopenCase> ReopenCases() {
  const TagValues monitor = {{u"LCDFunctionBlock", u"07"}, {u"LCDRelIndex", u"000A"},
                             {u"LCDElement", u"FF"},       {u"LCDMnemonic", u"54454D50"},
                             {u"LCDDecPoint", u"02"},      {u"LCDAlphaNum", u"00"}};
  TagValues monitorNow = monitor;
  monitorNow[3].second = u"50524553";  // "PRES"
  return {
      {"transducer with EU 100% typed",
       u"Transducer",
       {},
       false,
       1500,
       {{u"SensorType", u"66"}, {u"OutputScale", u"44548000C348000003E902"}},
       {{u"SensorType", u"66"}, {u"OutputScale", u"44960000C2C8000003EA03"}},
       {1, u"500"},
       u"Not written: Output Scale unit is still being read from the device",
       u"14",
       {u"43FA0000C2C8000003EA03"}},
      {"identification unchanged",
       u"Device Identification",
       {},
       false,
       100,
       {{u"PHYTag", PaddedTag(u"TT-1")}},
       {{u"PHYTag", PaddedTag(u"TT-2")}},
       {0, nullptr},
       u"Not written: Physical Block Tag is still being read from the device",
       u"1",
       {PaddedTag(u"TT-2")}},
      {"factory GSD unchanged",
       u"Factory",
       {{u"SSTabFactory", 1}},
       false,
       4400,
       {{u"BackupRestore", u"03"}, {u"GSDIdentNumber", u"00"}, {u"FactoryReset", u"0A98"}},
       {{u"BackupRestore", u"03"}, {u"GSDIdentNumber", u"01"}, {u"FactoryReset", u"0A98"}},
       {0, nullptr},
       u"Not written: GSD is still being read from the device",
       u"31",
       {u"01"}},
      {"monitor 1 unchanged",
       u"LCD Config",
       {},
       false,
       3500,
       monitor,
       monitorNow,
       {0, nullptr},
       u"Not written: Structure Element is still being read from the device",
       u"24",
       {u"07", u"000A", u"FF", u"50524553", u"02", u"00"}},
      // The inner mode-block tabs are opened without the preparer that empties the output's tabs.
      {"analog output 1 setpoint unchanged",
       u"Analog Output 1",
       {{u"SSTabAO", 1}, {u"SSTabAOModeBlock", 1}},
       true,
       1300,
       {{u"Target", u"08"}, {u"Actual", u"080808"}, {u"SetpointOperator", u"3F80000080"}},
       {{u"Target", u"08"}, {u"Actual", u"080808"}, {u"SetpointOperator", u"40A0000080"}},
       {0, nullptr},
       u"Not written: Target Mode is still being read from the device",
       u"10",
       {u"08", u"40A0000080", u"11"}},
  };
}

class ReopenedPageWriteTest : public ControlTest {
 protected:
  void Open(const ReopenCase& c) {
    ClickNode(c.node);
    for (const auto& [tabs, tab] : c.tabs) SelectTab(tabs, tab);
  }
  void Reopen(const ReopenCase& c) {
    if (c.reopensLastTab)
      SelectTab(c.tabs.back().first, c.tabs.back().second);
    else
      Open(c);
  }
  // Answers every read of the page still out, oldest first.
  void AnswerEveryRead(long code, const TagValues& values) {
    const auto waiting = [&] {
      return std::any_of(dtm->pageReads.begin(), dtm->pageReads.end(),
                         [code](const RecordingDtm::PageRead& read) { return read.answer == code; });
    };
    while (waiting()) Answer(code, Reply(values));
  }
  void Type(const ReopenCase& c) {
    if (c.typed.first) {
      ASSERT_TRUE(control->Txt(c.typed.first).Type(c.typed.second));
    }
  }
};

TEST_F(ReopenedPageWriteTest, UnchangedFieldsOfAnEarlierVisitAreNeverWrittenWhileTheNewReadIsOut) {
  GoOnline();
  for (const ReopenCase& c : ReopenCases()) {
    SCOPED_TRACE(c.name);
    Open(c);
    AnswerEveryRead(c.answer, c.earlier);
    // The device's values changed since (another control, the device's keys); the user opens the
    // page again on a slow device and writes before the answer.
    Reopen(c);
    Type(c);
    dtm->requests.clear();
    control->WriteButton().Click();
    EXPECT_TRUE(PageRequests().empty());
    EXPECT_EQ(control->StatusBar().PanelText(4), c.refusal);

    AnswerEveryRead(c.answer, c.now);
    Type(c);
    control->WriteButton().Click();
    const Request written = LastRequest();
    ASSERT_EQ(written.kind, u"write") << Narrow(control->StatusBar().PanelText(4));
    EXPECT_EQ(written.code, c.code);
    for (std::size_t i = 0; i < c.request.size(); ++i)
      EXPECT_EQ(Attribute(written, static_cast<int>(i) + 1), c.request[i]) << i + 1;
  }
}

// A field the user changed goes as typed while the read is out; only the unchanged ones wait.
TEST_F(ReopenedPageWriteTest, EveryFieldTypedWhileTheReadIsOutIsWritten) {
  GoOnline();
  ClickNode(u"Transducer");
  Answer(1500, Reply({{u"SensorType", u"66"}, {u"OutputScale", u"44548000C348000003E902"}}));
  ClickNode(u"Transducer");
  ASSERT_TRUE(control->Txt(1).Type(u"500"));
  ASSERT_TRUE(control->Txt(2).Type(u"-100"));
  ASSERT_TRUE(control->Combo(u"cmbUnitOutputTRD1").SelectText(u"K"));
  control->WriteButton().Click();
  // The decimal point comes with the unit the device answers: it waits for the answer too.
  EXPECT_EQ(LastRequest().kind, u"read");
  EXPECT_EQ(control->StatusBar().PanelText(4),
            u"Not written: Output Scale unit is still being read from the device");

  // The identification tag typed while its read is out is the user's.
  ClickNode(u"Device Identification");
  Answer(100, Reply({{u"PHYTag", PaddedTag(u"TT-1")}}));
  ClickNode(u"Device Identification");
  ASSERT_TRUE(control->Txt(53).Type(u"TT-9"));
  control->WriteButton().Click();
  ASSERT_EQ(LastRequest().code, u"1") << Narrow(control->StatusBar().PanelText(4));
  EXPECT_EQ(Attribute(LastRequest(), 1), krg60ui::mFunctions::VisibleStringToHex(u"TT-9"));
}

// A read the DTM took while it was not online may never be answered: the Write says so rather than
// wait for it, until the page is opened again; an answer that does come fills the page as ever.
TEST_F(ReopenedPageWriteTest, AReadTheDtmTookOfflineIsNotWaitedForAsStillBeingRead) {
  const TagValues earlier = {{u"SensorType", u"66"}, {u"OutputScale", u"44548000C348000003E902"}};
  const TagValues now = {{u"SensorType", u"66"}, {u"OutputScale", u"44960000C2C8000003EA03"}};
  constexpr char16_t kNotReadAgain[] =
      u"Not written: Output Scale unit could not be read again from the device: open the page again";
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "a releasing DTM answers it" : "the DTM dropped it");
    dtm->takesReadsOffline = answered;
    GoOnline();
    ClickNode(u"Transducer");
    Answer(1500, Reply(earlier));
    // The DTM lets its communication go; the user opens the tab again.
    Answer(0, kOffline);
    SelectTab(u"SSTabTRD", 1);
    SelectTab(u"SSTabTRD", 0);
    Env().Pump();
    ASSERT_EQ(control->StatusBar().PanelText(4), u"Not read: Device is Disconnected!");
    if (answered) {
      Answer(1600, Reply({}));
      Answer(1500, Reply(now));
      GoOnline();
      ASSERT_TRUE(control->Txt(1).Type(u"500"));
      control->WriteButton().Click();
      ASSERT_EQ(LastRequest().kind, u"write") << Narrow(control->StatusBar().PanelText(4));
      EXPECT_EQ(Attribute(LastRequest(), 1), u"43FA0000C2C8000003EA03");
      continue;
    }
    ASSERT_TRUE(control->Txt(1).Type(u"500"));
    control->WriteButton().Click();
    EXPECT_EQ(control->StatusBar().PanelText(4), kNotReadAgain);
    // Online again: the tab still shows the earlier visit.
    GoOnline();
    dtm->requests.clear();
    control->WriteButton().Click();
    EXPECT_TRUE(PageRequests().empty());
    EXPECT_EQ(control->StatusBar().PanelText(4), kNotReadAgain);

    SelectTab(u"SSTabTRD", 0);
    Answer(1500, Reply(now));
    ASSERT_TRUE(control->Txt(1).Type(u"500"));
    control->WriteButton().Click();
    ASSERT_EQ(LastRequest().kind, u"write") << Narrow(control->StatusBar().PanelText(4));
    EXPECT_EQ(Attribute(LastRequest(), 1), u"43FA0000C2C8000003EA03");
  }
}

}  // namespace
}  // namespace krg60ui_test
