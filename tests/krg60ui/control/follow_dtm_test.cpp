// The control follows its DTM: the online state is read again with every page read and before every
// write, a write while the DTM is not online is refused and sends nothing, a changed record goes
// with the length the device answered, every status text of work under way ends with its outcome,
// and what an answer showed belongs to the block it came from.
#include <algorithm>

#include "com/text.h"
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

using krg60ui::kReading;
using krg60ui::kWriting;

constexpr char16_t kNotReadOffline[] = u"Not read: Device is Disconnected!";
constexpr char16_t kNotWrittenOffline[] = u"Not written: Device is Disconnected!";

TEST_F(ControlTest, TheStateIsReadAgainWheneverTheControlActsOnIt) {
  struct Case {
    const char* name;
    const char16_t* told;  // the state the control was told last
    const char16_t* now;   // the state the DTM answers now
    bool write;            // Write on the GSD tab; else a click on "Analog Input 3"
    std::u16string lastKind, lastCode, status, state, frame;
    std::size_t boxes;
  };
  const Case cases[] = {
      {"write after a release", kOnline, kOffline, true, u"", u"", kNotWrittenOffline, u"Disconnected",
       u"frmFactory", 1},
      {"write while online", kOnline, kOnline, true, u"write", u"31", kWriting, u"Connected", u"frmFactory",
       0},
      {"page after a release", kOnline, kOffline, false, u"read", u"91", kNotReadOffline, u"Disconnected",
       u"frmOffLineTrd", 1},
      {"page after a later connect", kOffline, kOnline, false, u"read", u"3", kReading, u"Connected",
       u"frmAI", 1},  // the box of the click that still took the offline path
      {"page while online", kOnline, kOnline, false, u"read", u"3", kReading, u"Connected", u"frmAI", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(0, c.told);
    if (c.write) {  // the GSD tab of the factory page with a choice made
      ClickNode(u"Factory");
      SelectTab(u"SSTabFactory", 1);
      ASSERT_TRUE(control->Combo(u"CmbGSD").SelectText(u"Manufacturer Specific"));
    }
    Env().Pump();
    Env().messageBoxes.Clear();
    dtm->requests.clear();
    dtm->stateNote = c.now;  // the DTM's state changed; nothing told the control
    if (c.write)
      control->WriteButton().Click();
    else
      ClickNode(u"Analog Input 3");
    Env().Pump();
    // The state was read again, and before a write.
    ASSERT_FALSE(dtm->requests.empty());
    if (c.write) {
      EXPECT_EQ(dtm->requests.front().code, u"90");
    }
    EXPECT_TRUE(std::any_of(dtm->requests.begin(), dtm->requests.end(),
                            [](const Request& request) { return request.code == u"90"; }));
    EXPECT_EQ(LastRequest().kind, c.lastKind);
    EXPECT_EQ(LastRequest().code, c.lastCode);
    EXPECT_EQ(control->StatusBar().PanelText(4), c.status);
    EXPECT_EQ(control->connectionState, c.state);
    EXPECT_EQ(control->StatusBar().PanelText(1), c.state);
    EXPECT_TRUE(control->Frame(c.frame).Visible());
    ASSERT_EQ(Env().messageBoxes.Shown().size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(Env().messageBoxes.Shown().back().text, u"Device is Disconnected!");
    }
    // A write request went only while the DTM said it is online.
    for (const Request& request : dtm->requests) {
      if (request.kind == u"write") {
        EXPECT_EQ(c.now, std::u16string_view(kOnline));
      }
    }
  }
}

TEST_F(ControlTest, ABlockReadNoWorkerTookLeavesTheNextBlocksAnswerToItsPage) {
  struct Case {
    const char* name;
    bool byTab;  // the read that is never answered comes from a tab click, else from the tree
  };
  for (const Case& c : {Case{"tree", false}, Case{"tab", true}}) {
    SCOPED_TRACE(c.name);
    Answer(0, kOnline);
    if (c.byTab) {
      ClickNode(u"Analog Input 3");
      Answer(300, Reply({{u"AITarget", u"08"}}));
    }
    // Released: the DTM takes the read of block 3 and drops it; its state answer says so.
    dtm->stateNote = kOffline;
    if (c.byTab)
      SelectTab(u"SSTabAI", 0);
    else
      ClickNode(u"Analog Input 3");
    Env().Pump();
    EXPECT_EQ(control->StatusBar().PanelText(4), kNotReadOffline);
    // Connected again: block 5 is read and answered.
    dtm->stateNote = kOnline;
    ClickNode(u"Analog Input 5");
    Env().Pump();
    ASSERT_EQ(LastRequest().code, u"3");
    EXPECT_EQ(Attribute(LastRequest(), 1), u"5");
    Answer(300, Reply({{u"AITarget", u"08"},
                       {u"AIActual", u"08"},
                       {u"AIChannel", u"0508"},
                       {u"AIDamping", u"40A00000"}}));
    EXPECT_EQ(control->Txt(29).Text(), u"5.000");
    EXPECT_EQ(control->Combo(u"cmbChannel").Text(), u"PV");
  }
}

// Tabs of an analog input filled whole by the user, after a read that brought nothing.
void FillAIBasic(krg60ui::UserCntrl& control) {
  ASSERT_TRUE(control.Combo(u"cmbAITarget").SelectText(u"Auto"));
  ASSERT_TRUE(control.Combo(u"cmbChannel").SelectText(u"PV"));
  ASSERT_TRUE(control.Txt(29).Type(u"1"));
  ASSERT_TRUE(control.Txt(129).Type(u"100"));
  ASSERT_TRUE(control.Txt(130).Type(u"0"));
  ASSERT_TRUE(control.Combo(u"cmbAIUnitOutScale").SelectText(u"%"));
}
void FillAIModeBlock(krg60ui::UserCntrl& control) {
  ASSERT_TRUE(control.Combo(u"cmbAITargetMode").SelectText(u"Auto"));
  ASSERT_TRUE(control.Txt(125).Type(u"1"));
  ASSERT_TRUE(control.Combo(u"cmbStatusAIModeBlock").SelectText(u"Uncertain & Config. Error"));
}

TEST_F(ControlTest, WhatAnAnswerShowedIsWrittenOnlyToItsOwnBlock) {
  struct Case {
    const char* name;
    int tab;  // of SSTabAI
    long answer;
    TagValues firstReply, failedReply;  // of AI 3, then of AI 7, whose read fails
    void (*fill)(krg60ui::UserCntrl&);
    std::u16string code;
    int attribute;
    std::u16string written;
  };
  const Case cases[] = {
      {"channel",
       0,
       300,
       {{u"AITarget", u"08"},
        {u"AIActual", u"08"},
        {u"AIChannel", u"0308"},
        {u"AIDamping", u"3F800000"},
        {u"AIScaleOutput", u"42C8000000000000053E02"}},
       {{u"AITarget", u""},
        {u"AIActual", u""},
        {u"AIChannel", u""},
        {u"AIDamping", u""},
        {u"AIScaleOutput", u""}},
       FillAIBasic,
       u"2",
       2,
       u"0708"},
      // Status 0x5D shares its text with 0x5C, which the list writes.
      {"status",
       4,
       700,
       {{u"AITarget", u"08"}, {u"AIActual", u"08"}, {u"AIOutput", u"414587FD5D"}, {u"AIAlarm", u"0000"}},
       {{u"AITarget", u""}, {u"AIActual", u""}, {u"AIOutput", u""}, {u"AIAlarm", u""}},
       FillAIModeBlock,
       u"6",
       1,
       u"3F8000005C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GoOnline();
    ClickNode(u"Analog Input 3");
    SelectTab(u"SSTabAI", c.tab);
    Answer(c.answer, Reply(c.firstReply));
    ClickNode(u"Analog Input 7");
    SelectTab(u"SSTabAI", c.tab);
    Answer(c.answer, Reply(c.failedReply));
    c.fill(*control);
    control->WriteButton().Click();
    ASSERT_EQ(LastRequest().kind, u"write") << Narrow(control->StatusBar().PanelText(4));
    EXPECT_EQ(LastRequest().code, c.code);
    EXPECT_EQ(Attribute(LastRequest(), c.attribute), c.written);
  }
}

TEST_F(ControlTest, AChangedUnitGoesWithTheLengthTheDeviceAnsweredAndItsOutcomeIsTold) {
  struct Case {
    const char* name;
    std::u16string node;
    long answer;
    TagValues reply;
    std::u16string list, unit;
    int attribute;
    std::u16string written;
    TagValues reread;  // the answer of the read after the write
    std::u16string status;
  };
  const TagValues ao = {{u"PVScale", u"42C8000000000000053E"}, {u"OutScale", u"41A000004080000004BB"}};
  const TagValues aoMillimetres = {{u"PVScale", u"42C800000000000003F5"},
                                   {u"OutScale", u"41A000004080000004BB"}};
  const TagValues ai = {{u"AITarget", u"08"},
                        {u"AIActual", u"08"},
                        {u"AIChannel", u"0308"},
                        {u"AIDamping", u"3F800000"},
                        {u"AIScaleOutput", u"42C8000000000000053E02"}};
  TagValues aiKelvin = ai;
  aiKelvin.back().second = u"42C800000000000003E802";
  const Case cases[] = {
      {"10-byte record taken", u"Analog Output 1", 800, ao, u"cmbUnitPVScale", u"mm", 1,
       u"42C800000000000003F5", aoMillimetres, u""},
      {"10-byte record kept by the device", u"Analog Output 1", 800, ao, u"cmbUnitPVScale", u"mm", 1,
       u"42C800000000000003F5", ao, u"Not written: the device kept PV Scale unit"},
      {"11-byte record keeps its decimal point", u"Analog Input 3", 300, ai, u"cmbAIUnitOutScale", u"K", 4,
       u"42C800000000000003E802", aiKelvin, u""},
      {"11-byte record kept by the device", u"Analog Input 3", 300, ai, u"cmbAIUnitOutScale", u"K", 4,
       u"42C800000000000003E802", ai, u"Not written: the device kept Output Scale unit"},
  };
  PastStartUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GoOnline();
    ClickNode(c.node);
    Answer(c.answer, Reply(c.reply));
    ASSERT_TRUE(control->Combo(c.list).SelectText(c.unit));
    control->WriteButton().Click();
    ASSERT_EQ(LastRequest().kind, u"write") << Narrow(control->StatusBar().PanelText(4));
    EXPECT_EQ(Attribute(LastRequest(), c.attribute), c.written);
    EXPECT_EQ(control->StatusBar().PanelText(4), kWriting);
    Answer(0, u"");  // the write's own answer
    Advance(2000);
    ASSERT_EQ(LastRequest().kind, u"read");
    EXPECT_EQ(com::ParseDecimalLenient(LastRequest().code) * 100, c.answer);
    EXPECT_EQ(control->StatusBar().PanelText(4), kReading);
    Answer(c.answer, Reply(c.reread));
    EXPECT_EQ(control->StatusBar().PanelText(4), c.status);
  }
}

TEST_F(ControlTest, AWriteTheDtmRefusesNamesTheFieldsItChanged) {
  GoOnline();
  ClickNode(u"Analog Output 1");
  Answer(800, Reply({{u"PVScale", u"42C8000000000000053E"}, {u"OutScale", u"41A000004080000004BB"}}));
  ASSERT_TRUE(control->Combo(u"cmbUnitPVScale").SelectText(u"mm"));
  ASSERT_TRUE(control->Txt(17).Type(u"2"));
  dtm->failsRequests = true;
  control->WriteButton().Click();
  Env().Pump();
  EXPECT_EQ(control->StatusBar().PanelText(4),
            u"Not written: the DTM did not take PV Scale unit, Out Scale EU 0%");
}

}  // namespace
}  // namespace krg60ui_test
