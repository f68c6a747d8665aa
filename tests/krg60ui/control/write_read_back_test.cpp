// What the read after a Write tells: only an answer to a read sent after the Write judges it or
// replaces what the written fields keep, and a written field the answer could not read back is named
// in the status and no longer shows the typed text as the device's.
#include <string>
#include <utility>
#include <vector>

#include "com/text.h"
#include "control_fixture.h"
#include "krg60ui/codecs/fields.h"

namespace krg60ui_test {
namespace {

// The basic settings of analog input 3 with `damping` (and the target mode given).
std::u16string Ai3Basic(const std::u16string& damping, const std::u16string& target = u"08") {
  return Reply(TagValues{{u"AITarget", target},
                         {u"AIActual", u"080808"},
                         {u"AIChannel", u"0308"},
                         {u"AIDamping", damping},
                         {u"AIScaleOutput", u"42C800000000000003E900"}});
}

constexpr char16_t kOneSecond[] = u"3F800000";
constexpr char16_t kFiveSeconds[] = u"40A00000";

class WriteReadBackTest : public ControlTest {
 protected:
  void SetUp() override { PastStartUp(); }
  // Analog input 3 shown with a damping of 1 s; the user types 5 and presses Write.
  void WriteDampingFive() {
    GoOnline();
    ClickNode(u"Analog Input 3");
    Answer(300, Ai3Basic(kOneSecond));
    ASSERT_TRUE(control->Txt(29).Type(u"5"));
    control->WriteButton().Click();
  }
  std::u16string Status() { return control->StatusBar().PanelText(4); }
};

// The user clicks the page again while the DTM has yet to tell it is online: that read reaches the
// DTM before the write, which runs it first and answers it after the write went.
TEST_F(WriteReadBackTest, AnAnswerToAReadSentBeforeTheWriteNeitherJudgesItNorRestoresTheOldBytes) {
  WriteDampingFive();
  ClickNode(u"Analog Input 3");
  Env().Pump();
  ASSERT_EQ(LastRequest().kind, u"write");
  ASSERT_EQ(Attribute(LastRequest(), 3), kFiveSeconds);
  Answer(300, Ai3Basic(kOneSecond));
  EXPECT_EQ(Status(), u"");
  // The box the click emptied shows what was written.
  EXPECT_EQ(control->Txt(29).Text(), u"5");

  // The next Write, of another field, never puts the old damping back.
  ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Man"));
  control->WriteButton().Click();
  ASSERT_EQ(LastRequest().code, u"2") << Narrow(Status());
  EXPECT_EQ(Attribute(LastRequest(), 3), kFiveSeconds);

  // The first write, unjudged, is read before the second goes: that answer judges only the first.
  Answer(300, Ai3Basic(kFiveSeconds));
  EXPECT_EQ(Status(), u"");
  EXPECT_EQ(control->Combo(u"cmbAITarget").Text(), u"Man");
  // The read after the write judges the second.
  Advance(2000);
  Answer(300, Ai3Basic(kFiveSeconds, u"10"));
  EXPECT_EQ(Status(), u"");
  EXPECT_EQ(control->Txt(29).Text(), u"5.000");
}

// On a page that keeps its fields when opened, the typed value stays shown through the older answer
// and goes again with the next Write.
TEST_F(WriteReadBackTest, AnOlderAnswerLeavesTheWrittenFieldAsTyped) {
  GoOnline();
  ClickNode(u"Transducer");
  Answer(1500, Reply({{u"SensorType", u"66"}, {u"OutputScale", u"44548000C348000003E902"}}));
  ASSERT_TRUE(control->Txt(1).Type(u"500"));
  control->WriteButton().Click();
  ClickNode(u"Transducer");
  Env().Pump();
  ASSERT_EQ(Attribute(LastRequest(), 1), u"43FA0000C348000003E902");
  Answer(1500, Reply({{u"SensorType", u"66"}, {u"OutputScale", u"44548000C348000003E902"}}));
  EXPECT_EQ(Status(), u"");
  EXPECT_EQ(control->Txt(1).Text(), u"500");
  ASSERT_TRUE(control->Txt(2).Type(u"-100"));
  control->WriteButton().Click();
  ASSERT_EQ(LastRequest().code, u"14") << Narrow(Status());
  EXPECT_EQ(Attribute(LastRequest(), 1), u"43FA0000C2C8000003E902");
}

// The user writes one block and opens the other block of the same page before the write went: the
// answer of that read fills the boxes the blocks share with the other block's own values, and its
// next Write sends them, never the first block's typed value.
TEST_F(WriteReadBackTest, AnAnswerOfAnotherBlockReadBeforeTheWriteShowsThatBlocksOwnValues) {
  struct Case {
    const char* name;
    const char16_t* written;                            // the node written
    const char16_t* other;                              // the node opened before the write went
    std::vector<std::pair<const char16_t*, int>> tabs;  // tab clicks after each node
    long answer;
    int box;
    std::u16string first, second;  // each block's answer
    int attribute;                 // the written value's attribute in the request
    std::u16string secondBytes;    // the other block's bytes of the box
  };
  const auto setpoint = [](const std::u16string& record) {
    return Reply(TagValues{{u"Target", u"08"}, {u"Actual", u"080808"}, {u"SetpointOperator", record}});
  };
  const Case cases[] = {
      {"analog input damping",
       u"Analog Input 3",
       u"Analog Input 4",
       {},
       300,
       29,
       Ai3Basic(kOneSecond),
       Ai3Basic(u"40000000"),
       3,
       u"40000000"},
      {"analog output setpoint",
       u"Analog Output 1",
       u"Analog Output 2",
       {{u"SSTabAO", 1}, {u"SSTabAOModeBlock", 1}},
       1300,
       19,
       setpoint(u"3F80000080"),
       setpoint(u"4000000080"),
       2,
       u"4000000080"},
  };
  GoOnline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto open = [&](const char16_t* node) {
      ClickNode(node);
      for (const auto& [tabs, tab] : c.tabs) SelectTab(tabs, tab);
    };
    open(c.written);
    Answer(c.answer, c.first);
    ASSERT_TRUE(control->Txt(c.box).Type(u"5"));
    control->WriteButton().Click();
    open(c.other);
    Env().Pump();
    ASSERT_EQ(LastRequest().kind, u"write");
    Answer(c.answer, c.second);
    EXPECT_EQ(control->Txt(c.box).Text(), u"2.000");
    control->WriteButton().Click();
    ASSERT_EQ(LastRequest().kind, u"write") << Narrow(Status());
    EXPECT_EQ(Attribute(LastRequest(), c.attribute), c.secondBytes);
    Advance(2000);
    Answer(c.answer, c.second);
  }
}

TEST_F(WriteReadBackTest, EveryWrittenFieldTheReadAfterTheWriteDidNotConfirmIsNamed) {
  struct Case {
    const char* name;
    std::u16string readBack;
    const char16_t* status;
    const char16_t* damping;  // what the damping box shows after it
  };
  const Case cases[] = {
      {"taken", Ai3Basic(kFiveSeconds), u"", u"5.000"},
      {"kept", Ai3Basic(kOneSecond), u"Not written: the device kept Damping", u"1.000"},
      // The device refuses the damping for reads too: the DTM answers it empty.
      {"refused for reads", Ai3Basic(u""), u"Not confirmed: Damping could not be read back", u""},
      // The device fell off the bus: the renderer stops at the first value, before the damping.
      {"renderer stopped", Ai3Basic(u"", u""), u"Not confirmed: Damping could not be read back", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDampingFive();
    Env().Pump();
    ASSERT_EQ(Attribute(LastRequest(), 3), kFiveSeconds);
    Advance(2000);
    Answer(300, c.readBack);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(control->Txt(29).Text(), c.damping);
  }
  // The box the answer did not reach is refused by name rather than written as typed or as before.
  dtm->requests.clear();
  control->WriteButton().Click();
  EXPECT_TRUE(PageRequests().empty());
  EXPECT_EQ(Status(), u"Not written: Channel could not be shown from the last answer");
}

// The texts the user types (the tag, a monitor's element, mnemonic and number) are judged by the read
// after the Write as every other written field.
TEST_F(WriteReadBackTest, ATypedTextTheReadAfterTheWriteDoesNotConfirmIsNamed) {
  const std::u16string tt1 = krg60ui::mFunctions::VisibleStringToHex(u"TT-1");
  const std::u16string tt9 = krg60ui::mFunctions::VisibleStringToHex(u"TT-9");
  const auto monitor = [](const char16_t* index, const char16_t* element, const std::u16string& mnemonic) {
    return TagValues{{u"LCDFunctionBlock", u"07"}, {u"LCDRelIndex", index}, {u"LCDElement", element},
                     {u"LCDMnemonic", mnemonic},   {u"LCDDecPoint", u"04"}, {u"LCDAlphaNum", u"00"}};
  };
  const TagValues shown = monitor(u"000A", u"02", u"54454D50");
  struct Case {
    const char* name;
    const char16_t* node;
    long answer;
    TagValues before;
    int box;
    const char16_t* typed;
    TagValues readBack;
    const char16_t* status;
  };
  const Case cases[] = {
      {"tag taken", u"Device Identification", 100, {{u"PHYTag", tt1}}, 53, u"TT-9", {{u"PHYTag", tt9}}, u""},
      {"tag kept",
       u"Device Identification",
       100,
       {{u"PHYTag", tt1}},
       53,
       u"TT-9",
       {{u"PHYTag", tt1}},
       u"Not written: the device kept Physical Block Tag"},
      {"tag refused for reads",
       u"Device Identification",
       100,
       {{u"PHYTag", tt1}},
       53,
       u"TT-9",
       {{u"PHYTag", u""}},
       u"Not confirmed: Physical Block Tag could not be read back"},
      {"mnemonic taken", u"LCD Config", 3500, shown, 132, u"PRES",
       monitor(u"000A", u"02", u"50524553000000000000000000000000"), u""},
      {"mnemonic kept", u"LCD Config", 3500, shown, 132, u"PRES", shown,
       u"Not written: the device kept Mnemonic"},
      {"mnemonic refused for reads", u"LCD Config", 3500, shown, 132, u"PRES", monitor(u"000A", u"02", u""),
       u"Not confirmed: Mnemonic could not be read back"},
      {"element kept", u"LCD Config", 3500, shown, 131, u"0A", shown,
       u"Not written: the device kept Structure Element"},
      {"number kept", u"LCD Config", 3500, monitor(u"012C", u"02", u"54454D50"), 114, u"400",
       monitor(u"012C", u"02", u"54454D50"), u"Not written: the device kept Number"},
  };
  GoOnline();
  Answer(100, Reply({{u"PHYTag", tt1}}));  // the start-up read
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickNode(c.node);
    Answer(c.answer, Reply(c.before));
    ASSERT_TRUE(control->Txt(c.box).Type(c.typed));
    control->WriteButton().Click();
    ASSERT_EQ(LastRequest().kind, u"write") << Narrow(Status());
    Advance(2000);
    Answer(c.answer, Reply(c.readBack));
    EXPECT_EQ(Status(), c.status);
  }
}

TEST_F(WriteReadBackTest, AWriteWhoseReadBackCannotBeSentSaysSo) {
  WriteDampingFive();
  Env().Pump();
  ASSERT_EQ(LastRequest().kind, u"write");
  Answer(0, kOffline);  // the DTM let its communication go
  Advance(2000);
  EXPECT_EQ(Status(), u"Not confirmed: Damping could not be read back: Device is Disconnected!");
}

}  // namespace
}  // namespace krg60ui_test
