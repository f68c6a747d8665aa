// The control on KRG60PDTM over the simulated bus as its communication comes and goes: the state it
// shows follows the DTM, a write while the DTM is offline is refused and reaches nothing, a changed
// unit reaches the device with the parameter's own length, and a block is written only with what
// its own answer showed.
#include <algorithm>

#include "control_on_krg60.h"
#include "krg60ui/codecs/fields.h"

namespace {

using krg60::test::Access;

constexpr char16_t kAIScale[] = u"42C8000000000000053E02";  // 100, 0, "%", decimal point 2

class FollowDtmOnBus : public krg60ui_e2e::ControlOnKrg60 {
 protected:
  // The device answers these values, and the control has shown the identification page.
  void StartOnline(std::initializer_list<Access> values = {}) {
    for (const Access& value : values)
      ASSERT_TRUE(bus_.Write(kAddress, static_cast<std::uint8_t>(value.slot),
                             static_cast<std::uint8_t>(value.index), value.written)
                      .Ok());
    Connect();
    Advance(2000);
    ASSERT_TRUE(PumpUntil([&] {
      return control->connectionState == u"Connected" && control->Frame(u"frmInfo").Visible() &&
             control->StatusBar().PanelText(4).empty();
    }));
  }
  // An analog input as the device answers it: Auto, channel PV of its own input, the damping, 0..100 %.
  void PresetAI(int block, const std::u16string& damping = u"3F800000") {
    const auto slot = static_cast<std::uint8_t>(block);
    for (const auto& [index, value] :
         std::initializer_list<std::pair<std::uint8_t, std::u16string>>{{21, u"08"},
                                                                        {22, u"080808"},
                                                                        {30, com::BytesToHex({slot, 0x08})},
                                                                        {32, damping},
                                                                        {28, kAIScale}})
      ASSERT_TRUE(bus_.Write(kAddress, slot, index, value).Ok());
  }
  bool Status(const std::u16string& text) {
    return PumpUntil([&] { return control->StatusBar().PanelText(4) == text; });
  }
  bool Wrote() const {
    for (const Access& access : Accesses())
      if (!access.written.empty()) return true;
    return false;
  }
};

TEST_F(FollowDtmOnBus, AWriteAfterTheReleaseIsRefusedAndReachesNothing) {
  StartOnline();
  ReleaseCommunication();
  ASSERT_TRUE(control->Txt(53).Type(u"PT-7"));
  control->WriteButton().Click();
  ASSERT_TRUE(Status(u"Not written: Device is Disconnected!"));
  EXPECT_EQ(control->connectionState, u"Disconnected");
  EXPECT_EQ(control->StatusBar().PanelText(1), u"Disconnected");
  ASSERT_FALSE(Env().messageBoxes.Shown().empty());
  EXPECT_EQ(Env().messageBoxes.Shown().back().text, u"Device is Disconnected!");
  Advance(2000);
  EXPECT_TRUE(Status(u"Not written: Device is Disconnected!"));
  EXPECT_FALSE(Wrote());
}

TEST_F(FollowDtmOnBus, ADeviceConnectedAfterTheControlOpenedIsSeen) {
  Advance(2000);  // no communication yet: the DTM reports itself offline
  ASSERT_TRUE(PumpUntil([&] { return control->connectionState == u"Disconnected"; }));
  PresetAI(3);
  Connect();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
  ASSERT_TRUE(PumpUntil([&] { return control->Combo(u"cmbChannel").Text() == u"PV"; }));
  EXPECT_EQ(control->connectionState, u"Connected");
  EXPECT_TRUE(control->Frame(u"frmAI").Visible());
  EXPECT_TRUE(Status(u""));
  EXPECT_EQ(control->Txt(29).Text(), u"1.000");
}

TEST_F(FollowDtmOnBus, ABlockReadNoWorkerTookLeavesTheNextBlockToItsPage) {
  PresetAI(5, u"40A00000");  // damping 5 s
  StartOnline();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
  ASSERT_TRUE(Status(u""));
  ReleaseCommunication();
  // The DTM takes the read of block 3 and no worker ever answers it.
  ASSERT_TRUE(control->Tabs(u"SSTabAI").SelectTab(0));
  ASSERT_TRUE(Status(u"Not read: Device is Disconnected!"));
  Connect();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 5"));
  ASSERT_TRUE(PumpUntil([&] { return control->Txt(29).Text() == u"5.000"; }));
  EXPECT_TRUE(control->Frame(u"frmAI").Visible());
  EXPECT_EQ(control->pageName, u"Analog Input 5");
  EXPECT_TRUE(Status(u""));
}

TEST_F(FollowDtmOnBus, AChangedUnitReachesTheDeviceWithTheParametersLength) {
  struct Case {
    const char* name;
    std::u16string node;
    std::vector<Access> device;  // values the device holds before
    std::u16string list, unit;
    Access written;
  };
  const std::vector<Case> cases = {
      {"AO PV scale, 10 bytes",
       u"Analog Output 1",
       {{11, 27, u"42C8000000000000053E"}, {11, 54, u"41A000004080000004BB"}},
       u"cmbUnitPVScale",
       u"mm",
       {11, 27, u"42C800000000000003F5"}},
      {"AI output scale, 11 bytes",
       u"Analog Input 3",
       {{3, 21, u"08"}, {3, 22, u"080808"}, {3, 30, u"0308"}, {3, 32, u"3F800000"}, {3, 28, kAIScale}},
       u"cmbAIUnitOutScale",
       u"K",
       {3, 28, u"42C800000000000003E802"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Access& value : c.device)
      ASSERT_TRUE(bus_.Write(kAddress, static_cast<std::uint8_t>(value.slot),
                             static_cast<std::uint8_t>(value.index), value.written)
                      .Ok());
    if (control->connectionState.empty()) StartOnline();
    const Access readBack{c.written.slot, c.written.index, u""};
    const auto reads = [&] {
      const auto accesses = Accesses();
      return std::count(accesses.begin(), accesses.end(), readBack);
    };
    const auto readsBefore = reads();
    ASSERT_TRUE(control->Tree().ClickNode(c.node));
    // The page shows what the device holds before a unit is chosen: its read went out and was answered.
    ASSERT_TRUE(PumpUntil([&] { return reads() > readsBefore; }));
    ASSERT_TRUE(PumpUntil([&] { return control->Combo(c.list).Text() == u"%"; }));
    ASSERT_TRUE(Status(u""));
    ASSERT_TRUE(control->Combo(c.list).SelectText(c.unit));
    control->WriteButton().Click();
    ASSERT_TRUE(Reached(c.written));
    ASSERT_TRUE(Status(u""));
    Advance(2000);  // read again: the device holds the new unit
    ASSERT_TRUE(Status(u""));
    EXPECT_EQ(control->Combo(c.list).Text(), c.unit);
    EXPECT_EQ(krg60::test::DeviceValue(c.written.slot, c.written.index).size(), c.written.written.size());
  }
}

TEST_F(FollowDtmOnBus, AnAnalogInputIsNeverWrittenWithAnotherBlocksChannel) {
  PresetAI(3);
  StartOnline();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
  ASSERT_TRUE(PumpUntil([&] { return control->Combo(u"cmbChannel").Text() == u"PV"; }));
  bus_.FailParameter(kAddress, 7, 30);  // the read of AI 7 fails
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 7"));
  ASSERT_TRUE(Reached({7, 32, u""}));
  ASSERT_TRUE(Status(u""));
  bus_.ClearInjection(kAddress);
  ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Auto"));
  ASSERT_TRUE(control->Combo(u"cmbChannel").SelectText(u"PV"));
  ASSERT_TRUE(control->Txt(29).Type(u"1"));
  ASSERT_TRUE(control->Txt(129).Type(u"100"));
  ASSERT_TRUE(control->Txt(130).Type(u"0"));
  ASSERT_TRUE(control->Combo(u"cmbAIUnitOutScale").SelectText(u"%"));
  control->WriteButton().Click();
  ASSERT_TRUE(Reached({7, 30, u"0708"}));
  for (const Access& access : Accesses())
    EXPECT_NE(access.written, u"0308") << access.slot << "," << access.index;
}

}  // namespace
