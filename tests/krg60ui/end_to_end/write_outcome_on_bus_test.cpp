// The control on KRG60PDTM over the simulated bus: a Write while the re-opened page's read is out
// never puts an earlier visit's bytes on the device, an answer to a read sent before a Write does not
// stand for its read-back, and a written value the device did not confirm is named in the status.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "control_on_krg60.h"
#include "krg60ui/codecs/fields.h"

namespace {

using krg60::test::Access;

// A visible string as the device holds it, padded to `bytes` with zeros.
std::u16string DeviceText(const std::u16string& text, std::size_t bytes) {
  std::u16string hex = krg60ui::mFunctions::VisibleStringToHex(text);
  hex.resize(2 * bytes, u'0');
  return hex;
}

class WriteOutcomeOnBus : public krg60ui_e2e::ControlOnKrg60 {
 protected:
  // Online with the identification page shown.
  void StartOnline() {
    Connect();
    Advance(2000);
    ASSERT_TRUE(PumpUntil([&] {
      return control->connectionState == u"Connected" && control->Frame(u"frmInfo").Visible() &&
             control->StatusBar().PanelText(4).empty();
    }));
  }
  // Every read the control sent is answered and shown.
  bool Answered() {
    return PumpUntil([&] { return control->pendingReads.empty(); });
  }
  std::u16string Status() const { return control->StatusBar().PanelText(4); }
};

TEST_F(WriteOutcomeOnBus, AWriteWhileTheReopenedPagesReadIsOutNeverSendsTheEarlierVisitsBytes) {
  struct Case {
    const char* name;
    const char16_t* node;
    std::vector<std::pair<const char16_t*, int>> tabs;  // tab clicks after the node
    bool reopensLastTab;               // opened again by its last tab alone, else by the node and its tabs
    std::vector<Access> earlier, now;  // the device's values at the first visit and now
    std::pair<int, const char16_t*> typed;  // a box the user changes (0: none) and its text
    Access written;                         // what the Write after the answer puts on the device
  };
  const std::u16string monitor[] = {u"07", u"000A", u"FF", DeviceText(u"TEMP", 16), u"02", u"00"};
  std::vector<Access> monitorEarlier;
  for (int i = 0; i < 6; ++i) monitorEarlier.push_back({14, 24 + i, monitor[i]});
  const Case cases[] = {
      {"transducer 1 with EU 100% typed",
       u"Transducer",
       {},
       false,
       {{13, 28, u"44548000C348000003E902"}},
       {{13, 28, u"44960000C2C8000003EA03"}},
       {1, u"500"},
       {13, 28, u"43FA0000C2C8000003EA03"}},
      {"identification unchanged",
       u"Device Identification",
       {},
       false,
       {{1, 118, DeviceText(u"TT-1", 32)}},
       {{1, 118, DeviceText(u"TT-2", 32)}},
       {0, nullptr},
       {1, 118, DeviceText(u"TT-2", 32)}},
      {"factory GSD unchanged",
       u"Factory",
       {{u"SSTabFactory", 1}},
       false,
       {{13, 74, u"03"}, {1, 135, u"0000"}, {1, 140, u"00"}},
       {{1, 140, u"01"}},
       {0, nullptr},
       {1, 140, u"01"}},
      {"monitor 1 unchanged",
       u"LCD Config",
       {},
       false,
       monitorEarlier,
       {{14, 27, DeviceText(u"PRES", 16)}},
       {0, nullptr},
       {14, 27, DeviceText(u"PRES", 16)}},
      {"analog output 1 setpoint unchanged",
       u"Analog Output 1",
       {{u"SSTabAO", 1}, {u"SSTabAOModeBlock", 1}},
       true,
       {{11, 21, u"08"}, {11, 22, u"080808"}, {11, 25, u"3F80000080"}},
       {{11, 25, u"40A0000080"}},
       {0, nullptr},
       {11, 25, u"40A0000080"}},
  };
  StartOnline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hold(c.earlier);
    ASSERT_TRUE(control->Tree().ClickNode(c.node));
    for (const auto& [tabs, tab] : c.tabs) ASSERT_TRUE(control->Tabs(tabs).SelectTab(tab));
    ASSERT_TRUE(Answered());
    // Another control or the device's keys change it; the device is slow to answer the page again.
    Hold(c.now);
    bus_.ClearAccessLogs();
    bus_.HangAccesses(kAddress);
    if (c.reopensLastTab) {
      ASSERT_TRUE(control->Tabs(c.tabs.back().first).SelectTab(c.tabs.back().second));
    } else {
      ASSERT_TRUE(control->Tree().ClickNode(c.node));
      for (const auto& [tabs, tab] : c.tabs) ASSERT_TRUE(control->Tabs(tabs).SelectTab(tab));
    }
    ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
    if (c.typed.first) {
      ASSERT_TRUE(control->Txt(c.typed.first).Type(c.typed.second));
    }
    control->WriteButton().Click();
    Env().Pump();
    EXPECT_NE(Status().find(u"is still being read from the device"), std::u16string::npos)
        << Narrow(Status());
    bus_.ReleaseHang(kAddress);
    ASSERT_TRUE(Answered());

    if (c.typed.first) {
      ASSERT_TRUE(control->Txt(c.typed.first).Type(c.typed.second));
    }
    control->WriteButton().Click();
    ASSERT_TRUE(Reached(c.written)) << Narrow(Status());
    EXPECT_EQ(WritesTo(c.written.slot, c.written.index), std::vector<std::u16string>{c.written.written});
    Advance(2000);  // the read after the write
    ASSERT_TRUE(Answered());
  }
}

// The frame lets the communication go while the transducer page shows and the user opens its tab
// again: no worker takes that read. Once online again, the Write names the field that was not read
// again rather than wait for it, and the page opened again writes what the device holds now.
TEST_F(WriteOutcomeOnBus, AReadNoWorkerTookIsNotWaitedForOnceTheCommunicationIsSetAgain) {
  Hold({{13, 28, u"44548000C348000003E902"}});
  StartOnline();
  ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
  ASSERT_TRUE(Answered());
  ReleaseCommunication();
  // Each tab's read is told offline before the next tab is opened.
  for (const int tab : {1, 0}) {
    ASSERT_TRUE(control->Tabs(u"SSTabTRD").SelectTab(tab));
    ASSERT_TRUE(PumpUntil([&] { return Status() == u"Not read: Device is Disconnected!"; }));
  }
  Connect();
  Hold({{13, 28, u"44960000C2C8000003EA03"}});
  ASSERT_TRUE(control->Txt(1).Type(u"500"));
  control->WriteButton().Click();
  Env().Pump();
  EXPECT_EQ(Status(),
            u"Not written: Output Scale unit could not be read again from the device: open the page again");

  ASSERT_TRUE(control->Tabs(u"SSTabTRD").SelectTab(0));
  ASSERT_TRUE(Answered());
  ASSERT_TRUE(control->Txt(1).Type(u"500"));
  control->WriteButton().Click();
  ASSERT_TRUE(Reached({13, 28, u"43FA0000C2C8000003EA03"})) << Narrow(Status());
  Advance(2000);
  ASSERT_TRUE(Answered());
}

// A device that refuses the tag or a mnemonic for writes and reads: the status names what the Write
// could not confirm.
TEST_F(WriteOutcomeOnBus, ATypedTextTheDeviceRefusesIsNamed) {
  struct Case {
    const char* name;
    const char16_t* node;
    Access refused;
    int box;
    const char16_t* typed;
    const char16_t* status;
  };
  const Case cases[] = {
      {"tag",
       u"Device Identification",
       {1, 118, DeviceText(u"TT-1", 32)},
       53,
       u"TT-9",
       u"Not confirmed: Physical Block Tag could not be read back"},
      {"mnemonic",
       u"LCD Config",
       {14, 27, DeviceText(u"TEMP", 16)},
       132,
       u"PRES",
       u"Not confirmed: Mnemonic could not be read back"},
  };
  Hold({{14, 24, u"07"}, {14, 25, u"000A"}, {14, 26, u"FF"}, {14, 28, u"02"}, {14, 29, u"00"}});
  for (const Case& c : cases) Hold({c.refused});
  StartOnline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(control->Tree().ClickNode(c.node));
    ASSERT_TRUE(Answered());
    bus_.FailParameter(kAddress, static_cast<std::uint8_t>(c.refused.slot),
                       static_cast<std::uint8_t>(c.refused.index));
    ASSERT_TRUE(control->Txt(c.box).Type(c.typed));
    control->WriteButton().Click();
    ASSERT_TRUE(PumpUntil([&] { return Status().empty(); }));
    Advance(2000);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(com::BytesToHex(*bus_.Value(kAddress, static_cast<std::uint8_t>(c.refused.slot),
                                          static_cast<std::uint8_t>(c.refused.index))),
              c.refused.written);
  }
}

// Analog input 3 with a damping of 1 s, shown; the user types 5.
class DampingWriteOnBus : public WriteOutcomeOnBus {
 protected:
  void SetUp() override {
    HoldAI3();
    StartOnline();
    ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
    ASSERT_TRUE(Answered());
    ASSERT_EQ(control->Txt(29).Text(), u"1.000");
    ASSERT_TRUE(control->Txt(29).Type(u"5"));
    bus_.ClearAccessLogs();
  }
  // Write, and the read two seconds later answered.
  void WriteAndReadBack() {
    control->WriteButton().Click();
    ASSERT_TRUE(Reached({3, 32, u"40A00000"}));
    Advance(2000);
    ASSERT_TRUE(Answered());
  }
};

// A second click on the page while the DTM has yet to tell that it is online: the DTM runs that read
// before the write and answers it after the write went.
TEST_F(DampingWriteOnBus, AReadSentBeforeTheWriteNeitherJudgesItNorPutsTheOldDampingBack) {
  control->WriteButton().Click();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
  ASSERT_TRUE(Reached({3, 32, u"40A00000"}));
  ASSERT_TRUE(Answered());
  EXPECT_EQ(Status(), u"");
  EXPECT_EQ(control->Txt(29).Text(), u"5");

  // The next Write, of another field of the tab.
  ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Man"));
  control->WriteButton().Click();
  ASSERT_TRUE(Reached({3, 21, u"10"})) << Narrow(Status());
  Advance(2000);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(Status(), u"");
  for (const std::u16string& written : WritesTo(3, 32)) EXPECT_EQ(written, u"40A00000");
  EXPECT_EQ(com::BytesToHex(*bus_.Value(kAddress, 3, 32)), u"40A00000");
  EXPECT_EQ(control->Txt(29).Text(), u"5.000");
}

// The user opens analog input 4 before the write of input 3 went: its damping stays its own.
TEST_F(DampingWriteOnBus, AnotherBlockOpenedBeforeTheWriteWentKeepsItsOwnDamping) {
  Hold({{4, 21, u"08"},
        {4, 22, u"080808"},
        {4, 30, u"0408"},
        {4, 32, u"40000000"},
        {4, 28, u"42C8000000000000053E02"}});
  control->WriteButton().Click();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 4"));
  ASSERT_TRUE(Reached({3, 32, u"40A00000"}));
  ASSERT_TRUE(Answered());
  EXPECT_EQ(control->Txt(29).Text(), u"2.000");

  ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Man"));
  control->WriteButton().Click();
  ASSERT_TRUE(Reached({4, 21, u"10"})) << Narrow(Status());
  Advance(2000);
  ASSERT_TRUE(Answered());
  for (const std::u16string& written : WritesTo(4, 32)) EXPECT_EQ(written, u"40000000");
  EXPECT_EQ(com::BytesToHex(*bus_.Value(kAddress, 4, 32)), u"40000000");
}

TEST_F(DampingWriteOnBus, ADampingTheDeviceRefusesForReadsTooIsNamed) {
  bus_.FailParameter(kAddress, 3, 32);
  WriteAndReadBack();
  EXPECT_EQ(Status(), u"Not confirmed: Damping could not be read back");
  EXPECT_EQ(control->Txt(29).Text(), u"");
  EXPECT_EQ(com::BytesToHex(*bus_.Value(kAddress, 3, 32)), u"3F800000");
}

TEST_F(DampingWriteOnBus, ADeviceThatFellOffTheBusLeavesNoTypedValueShownAsItsOwn) {
  bus_.VanishAfter(kAddress, 0);
  control->WriteButton().Click();
  ASSERT_TRUE(PumpUntil([&] { return control->StatusBar().PanelText(4).empty(); }));
  Advance(2000);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(control->connectionState, u"Connected");
  EXPECT_EQ(Status(), u"Not confirmed: Damping could not be read back");
  EXPECT_NE(control->Txt(29).Text(), u"5");
  EXPECT_NE(control->Txt(29).Text(), u"5.000");
}

}  // namespace

namespace {

// A value the user types while the page's read is out on a slow device: the Write then is refused
// for the fields still being read, the answer leaves the typed value shown as changed, and the next
// Write sends it with the device's new bytes for the rest.
TEST_F(WriteOutcomeOnBus, AValueTypedWhileThePagesReadIsOutOutlivesTheAnswer) {
  struct Case {
    const char* name;
    std::vector<Access> held;
    std::function<void()> open;     // shows the page, answered
    std::function<void()> readOut;  // sends the read that the device is slow to answer
    std::function<void()> type;
    const ui::Widget* field;  // the field typed
    std::u16string typed;     // what it shows
    Access written;           // what the Write after the answer puts on the device
  };
  const auto click = [this](const char16_t* node) { ASSERT_TRUE(control->Tree().ClickNode(node)); };
  const auto tab = [this](const char16_t* tabs, int n) { ASSERT_TRUE(control->Tabs(tabs).SelectTab(n)); };
  const std::vector<Access> ai3 = {{3, 21, u"08"},
                                   {3, 22, u"080808"},
                                   {3, 30, u"0308"},
                                   {3, 32, u"3F800000"},
                                   {3, 28, u"42C8000000000000053E02"}};
  const Case cases[] = {
      {"transducer 1 opened again",
       {{13, 28, u"44548000C348000003E902"}},
       [&] { click(u"Transducer"); },
       [&] { click(u"Transducer"); },
       [&] { ASSERT_TRUE(control->Txt(1).Type(u"500")); },
       &control->Txt(1),
       u"500",
       {13, 28, u"43FA0000C348000003E902"}},
      {"analog input 3 damping, opened again",
       ai3,
       [&] { click(u"Analog Input 3"); },
       [&] { click(u"Analog Input 3"); },
       [&] { ASSERT_TRUE(control->Txt(29).Type(u"5")); },
       &control->Txt(29),
       u"5",
       {3, 32, u"40A00000"}},
      {"analog output 1 setpoint tab opened again",
       {{11, 21, u"08"}, {11, 22, u"080808"}, {11, 25, u"3F80000080"}},
       [&] {
         click(u"Analog Output 1");
         tab(u"SSTabAO", 1);
         tab(u"SSTabAOModeBlock", 1);
       },
       [&] { tab(u"SSTabAOModeBlock", 1); },
       [&] { ASSERT_TRUE(control->Txt(19).Type(u"5")); },
       &control->Txt(19),
       u"5",
       {11, 25, u"40A0000080"}},
      {"analog input 3 target changed while the read after a Write is out",
       ai3,
       [&] {
         click(u"Analog Input 3");
         ASSERT_TRUE(Answered());
         ASSERT_TRUE(control->Txt(29).Type(u"5"));
         control->WriteButton().Click();
         ASSERT_TRUE(Reached({3, 32, u"40A00000"}));
       },
       [&] { Advance(2000); },
       [&] { ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Man")); },
       &control->Combo(u"cmbAITarget"),
       u"Man",
       {3, 21, u"10"}},
  };
  StartOnline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hold(c.held);
    c.open();
    ASSERT_TRUE(Answered());
    bus_.ClearAccessLogs();
    bus_.HangAccesses(kAddress);
    c.readOut();
    ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
    c.type();
    // The fields the user did not change are still being read (the page opened again empties its
    // lists): nothing goes.
    control->WriteButton().Click();
    Env().Pump();
    EXPECT_EQ(Status().rfind(u"Not written: ", 0), 0u) << Narrow(Status());
    bus_.ReleaseHang(kAddress);
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(WritesTo(c.written.slot, c.written.index).empty());
    EXPECT_EQ(c.field->Text(), c.typed);
    EXPECT_EQ(c.field->BackColor(), krg60ui::kPendingEditColour);

    control->WriteButton().Click();
    ASSERT_TRUE(Reached(c.written)) << Narrow(Status());
    EXPECT_EQ(WritesTo(c.written.slot, c.written.index), std::vector<std::u16string>{c.written.written});
    Advance(2000);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Status(), u"");
  }
}

// The device refuses the damping; before the read after that Write, the user writes again elsewhere
// or the same field: the refusal is named all the same, and the damping box, hidden or not, shows
// what the device holds.
TEST_F(DampingWriteOnBus, ARefusedWriteIsNamedWhateverTheUserWritesNext) {
  struct Case {
    const char* name;
    std::function<void()> writeNext;
    Access written;           // what the second Write puts on the device
    const char16_t* damping;  // the damping box at the end
  };
  const Case cases[] = {
      {"the fail-safe tab",
       [&] {
         Hold({{3, 33, u"00"}, {3, 34, u"00000000"}});
         ASSERT_TRUE(control->Tabs(u"SSTabAI").SelectTab(2));
         ASSERT_TRUE(Answered());
         ASSERT_TRUE(control->Txt(30).Type(u"7"));
       },
       {3, 34, u"40E00000"},
       u"1.000"},
      {"another block",
       [&] {
         Hold({{4, 21, u"08"},
               {4, 22, u"080808"},
               {4, 30, u"0408"},
               {4, 32, u"40000000"},
               {4, 28, u"42C8000000000000053E02"}});
         ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 4"));
         ASSERT_TRUE(Answered());
         ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Man"));
       },
       {4, 21, u"10"},
       u"2.000"},
      {"the same field again",
       [&] { ASSERT_TRUE(control->Txt(29).Type(u"6")); },
       {3, 32, u"40C00000"},
       u"6.000"},
      {"another field of the tab",
       [&] { ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Man")); },
       {3, 21, u"10"},
       u"5.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hold({{3, 21, u"08"}, {3, 32, u"3F800000"}});
    ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
    ASSERT_TRUE(Answered());
    ASSERT_TRUE(WriteDampingTheDeviceRefuses());
    c.writeNext();
    control->WriteButton().Click();
    ASSERT_TRUE(Reached(c.written)) << Narrow(Status());
    Advance(2000);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Status(), u"Not written: the device kept Damping");
    EXPECT_EQ(control->Txt(29).Text(), c.damping);
  }
}

// The frame lets the communication go at once while the Write is on the bus, without waiting for the
// prepared notice: the Write's fields are named as not confirmed, and the typed value is shown as the
// user's, not the device's.
TEST_F(DampingWriteOnBus, AWriteCutByAHastyReleaseIsNamedByField) {
  bus_.HangAccesses(kAddress);
  control->WriteButton().Click();
  ASSERT_TRUE(PumpUntil([&] { return bus_.WaitForHungAccesses(1, std::chrono::milliseconds(1)); }));
  ASSERT_TRUE(PumpUntil([&] { return Status().empty(); }));
  VARIANT_BOOL released = VARIANT_FALSE;
  EXPECT_EQ(dtm_->ReleaseCommunication(&released), S_OK);
  bus_.ReleaseHang(kAddress);
  Advance(2000);
  ASSERT_TRUE(PumpUntil([&] {
    return Status() == u"Not confirmed: Damping could not be read back: Device is Disconnected!";
  })) << Narrow(Status());
  EXPECT_NE(com::BytesToHex(*bus_.Value(kAddress, 3, 32)), u"40A00000");
  EXPECT_EQ(control->Txt(29).Text(), u"5");
  EXPECT_EQ(control->Txt(29).BackColor(), krg60ui::kPendingEditColour);
}

}  // namespace
