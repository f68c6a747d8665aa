// The tree and the tabs: which read each sends, with which block, and what it leaves in the state.
#include "com/text.h"
#include "control_fixture.h"
#include "xml/dom.h"

namespace krg60ui_test {
namespace {

// Opening a node names the page, shows its frame and sends one read. A block page adds its block
// number as the first attribute: an analog input uses its own number, while outputs start at 11,
// so Analog Output 2 is block 12. The page name may differ from the node text, as with LCD.
TEST_F(ControlTest, TreeNodesSendTheirPageReads) {
  struct Case {
    std::u16string node, code, attribute1, pageName, frame;
  };
  const Case cases[] = {
      {u"OnLine Parameterize", u"1", u"None", u"Identification", u"frmInfo"},
      {u"Device Identification", u"1", u"None", u"Identification", u"frmInfo"},
      {u"Analog Input 7", u"3", u"7", u"Analog Input 7", u"frmAI"},
      {u"Analog Output 2", u"8", u"12", u"Analog Output 2", u"frmAO"},
      {u"Transducer", u"15", u"None", u"Transducer", u"frmTrd"},
      {u"Observe", u"25", u"None", u"Observe", u"frmTRDView"},
      {u"Factory", u"44", u"None", u"Factory", u"frmFactory"},
      {u"LCD Config", u"35", u"None", u"LCD", u"frmLCD"},
  };
  for (const Case& c : cases) {
    ClickNode(c.node);  // before any state answer: the online path
    EXPECT_EQ(LastRequest().kind, u"read");
    EXPECT_EQ(LastRequest().code, c.code) << Narrow(c.node);
    EXPECT_EQ(Attribute(LastRequest(), 1), c.attribute1) << Narrow(c.node);
    EXPECT_EQ(Attribute(LastRequest(), 36), u"None");
    EXPECT_EQ(control->pageName, c.pageName);
    EXPECT_TRUE(control->Frame(c.frame).Visible());
    EXPECT_EQ(control->StatusBar().PanelText(4), krg60ui::kReading);
  }
}

TEST_F(ControlTest, AReadCodeBeyondEveryAnswerCodeIsSentButNeverHeldAsAPageRead) {
  PastStartUp();
  // Reads still held from the start are dropped first, so that an entry found at the end could
  // come just from the two sends below.
  control->pendingReads.clear();
  // Each code times 100 is past 32 bits; 42949676 * 100 cut to 32 bits would be 304, a block page's.
  for (const char16_t* code : {u"42949676", u"2147483647"}) {
    // 42949676 * 100 is 4294967600, which is 304 more than 2 to the 32nd. The read still goes out
    // and reports success; what must not happen is an entry in pendingReads under a wrapped
    // number.
    EXPECT_TRUE(control->SendRead(code));
    EXPECT_EQ(LastRequest().code, code);
  }
  EXPECT_TRUE(control->pendingReads.empty());
}

TEST_F(ControlTest, ObserveTabsPollUntilTheNextNavigation) {
  PastStartUp();
  ClickNode(u"Observe");
  EXPECT_FALSE(control->WriteButton().Enabled());
  SelectTab(u"SSTabTRDView", 8);  // "AI 9"
  EXPECT_EQ(LastRequest().code, u"42");
  const std::size_t sent = PageRequests().size();
  // 15 seconds bring three more reads, one every 5 seconds, each with the code of the open tab.
  Advance(15000);
  EXPECT_EQ(PageRequests().size(), sent + 3);
  EXPECT_EQ(LastRequest().code, u"42");
  // Timer names do not follow the tab captions: "AI 9" runs TimerTrd11View and "AO 1" runs
  // TimerTrd9View. Changing tabs must disarm the old timer, or both tabs would be polled.
  EXPECT_TRUE(control->TimerNamed(u"TimerTrd11View").Armed());
  SelectTab(u"SSTabTRDView", 10);  // "AO 1"
  EXPECT_EQ(LastRequest().code, u"33");
  EXPECT_TRUE(control->TimerNamed(u"TimerTrd9View").Armed());
  EXPECT_FALSE(control->TimerNamed(u"TimerTrd11View").Armed());
  ClickNode(u"Factory");
  const std::size_t afterClick = PageRequests().size();
  // Ten seconds would have been time for two polls, so the unchanged count shows that leaving the
  // page stopped them.
  Advance(10000);
  EXPECT_EQ(PageRequests().size(), afterClick);
}

TEST_F(ControlTest, TabsSendTheirCodes) {
  GoOnline();
  ClickNode(u"Transducer");
  SelectTab(u"SSTabTRD", 2);
  EXPECT_EQ(LastRequest().code, u"17");
  // readCode keeps the 15 of the page although the request just sent was 17, so it cannot be taken
  // for the code last sent.
  EXPECT_EQ(control->readCode, u"15");  // transducer tabs leave the read code
  EXPECT_EQ(control->tabName, u"Trd 3");

  ClickNode(u"Analog Input 4");
  SelectTab(u"SSTabAI", 3);
  EXPECT_EQ(LastRequest().code, u"6");
  EXPECT_EQ(Attribute(LastRequest(), 1), u"4");
  EXPECT_EQ(control->tabName, u"AI Simulate");

  ClickNode(u"Analog Output 2");
  SelectTab(u"SSTabAO", 3);
  EXPECT_FALSE(control->WriteButton().Enabled());
  SelectTab(u"SSTabAO", 1);
  EXPECT_EQ(LastRequest().code, u"9");
  // This strip sits inside the mode block tab of the output page, so that tab is opened first. Its
  // read still names block 12, set when the node was clicked.
  SelectTab(u"SSTabAOModeBlock", 1);
  EXPECT_EQ(LastRequest().code, u"13");
  EXPECT_EQ(Attribute(LastRequest(), 1), u"12");
  EXPECT_EQ(control->tabName, u"AO Mode Block - SP");

  ClickNode(u"LCD Config");
  SelectTab(u"SSTabLCD", 4);
  // Codes do not run on with the tab index: the page opens with 35, but its tab 4 reads 45.
  EXPECT_EQ(LastRequest().code, u"45");
  EXPECT_EQ(control->tabName, u"Monit5");

  ClickNode(u"Factory");
  SelectTab(u"SSTabFactory", 2);
  // This tab sends the same 44 as opening the page, so the tab name is what tells them apart.
  EXPECT_EQ(LastRequest().code, u"44");
  EXPECT_EQ(control->tabName, u"Factory Reset");
}

// Each click on an online page warns the user, but both end on the one offline page, whose data
// set is read with 91 the first time and not again.
TEST_F(ControlTest, DisconnectedClicksShowTheOfflinePageAndReadTheDataSetOnce) {
  Answer(0, kOffline);
  ClickNode(u"Analog Input 1");
  ClickNode(u"Factory");
  ASSERT_EQ(Env().messageBoxes.Shown().size(), 2u);
  EXPECT_EQ(Env().messageBoxes.Shown()[0].text, u"Device is Disconnected!");
  EXPECT_EQ(Env().messageBoxes.Shown()[0].caption, u"Information");
  ASSERT_EQ(PageRequests().size(), 1u);
  EXPECT_EQ(PageRequests()[0].code, u"91");
  EXPECT_TRUE(control->Frame(u"frmOffLineTrd").Visible());
  EXPECT_FALSE(control->Frame(u"frmFactory").Visible());
  EXPECT_TRUE(control->SaveButton().Enabled());
  EXPECT_FALSE(control->WriteButton().Enabled());
  // The tree selection is moved to the node of the page shown, away from the Factory node that was
  // clicked.
  EXPECT_EQ(control->Tree().Selected()->Text(), u"Transducer");
}

TEST_F(ControlTest, BackFromTheGraphicRestoresTheAnalogInputPage) {
  GoOnline();
  ClickNode(u"Analog Input 6");
  SelectTab(u"SSTabAI", 1);
  control->Tabs(u"SSTabAI").Page(1).FindByName(u"cmdAIGraphic")->Click();
  EXPECT_TRUE(control->Frame(u"frmAIGraphic").Visible());
  // The graphic's page name says AI1 whatever the block, here 6, so it cannot be used to find the
  // way back; the analog input page and its block have to be kept elsewhere.
  EXPECT_EQ(control->pageName, u"AI1 Graphic");
  control->BackButton().Click();
  EXPECT_TRUE(control->Frame(u"frmAI").Visible());
  EXPECT_EQ(control->pageName, u"Analog Input 6");
  // Opening a tab after Back sends a new read, which proves that the block number was restored
  // along with the page name.
  SelectTab(u"SSTabAI", 0);
  EXPECT_EQ(Attribute(LastRequest(), 1), u"6");
}

}  // namespace
}  // namespace krg60ui_test
