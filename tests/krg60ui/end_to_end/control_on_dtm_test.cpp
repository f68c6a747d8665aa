// PrjKRG60PDTM on KRG60PDTM over the simulated bus: the start-up reads fill the identification page
// from the device, and writes from the pages reach the slave by slot and index.
#include "control_on_krg60.h"
#include "krg60ui/codecs/fields.h"

namespace {

using krg60::test::Access;
using krg60ui_e2e::ControlOnKrg60;

TEST_F(ControlOnKrg60, StartUpShowsTheDeviceAndWritesReachTheSlave) {
  const std::u16string tag = krg60ui::mFunctions::VisibleStringToHex(u"TT-101");
  ASSERT_TRUE(bus_.Write(kAddress, 1, 118, tag).Ok());
  Connect();

  Advance(2000);  // the start-up timer: online state, then the identification page
  ASSERT_TRUE(PumpUntil([&] { return control->Txt(53).Text() == u"TT-101"; }));
  EXPECT_EQ(control->connectionState, u"Connected");
  EXPECT_EQ(control->StatusBar().PanelText(1), u"Connected");
  EXPECT_TRUE(control->Frame(u"frmInfo").Visible());
  EXPECT_EQ(control->Txt(53).BackColor(), krg60ui::kLoadedColour);
  EXPECT_TRUE(Reached({1, 118, u""}));

  // The tag, edited and written from the identification page.
  ASSERT_TRUE(control->Txt(53).Type(u" PT-7 "));
  control->WriteButton().Click();
  EXPECT_EQ(control->Txt(53).Text(), u"PT-7");
  EXPECT_TRUE(Reached({1, 118, krg60ui::mFunctions::VisibleStringToHex(u"PT-7")}));

  // A factory reset from its tab; two seconds later the page is read again.
  ASSERT_TRUE(control->Tree().ClickNode(u"Factory"));
  ASSERT_TRUE(control->Tabs(u"SSTabFactory").SelectTab(2));
  ASSERT_TRUE(control->Combo(u"cmbFactoryReset").SelectText(u"Warm Startup"));
  control->WriteButton().Click();
  EXPECT_TRUE(Reached({1, 135, u"09CA"}));
  const auto before = Accesses().size();
  Advance(2000);
  ASSERT_TRUE(PumpUntil([&] { return Accesses().size() >= before + 3; }));
  const auto accesses = Accesses();
  EXPECT_EQ(std::vector<Access>(accesses.begin() + static_cast<long>(before),
                                accesses.begin() + static_cast<long>(before) + 3),
            (std::vector<Access>{{13, 74, u""}, {1, 140, u""}, {1, 135, u""}}));
}

// A user who opens an analog input before the start-up tick stays on it: Write after the tick
// writes the input's damping, and never the identification page's tag.
TEST_F(ControlOnKrg60, AWriteAfterTheStartUpTickWritesThePageTheUserOpened) {
  for (const auto& [index, value] : std::initializer_list<std::pair<std::uint8_t, std::u16string>>{
           {21, u"08"}, {22, u"080808"}, {30, u"0308"}, {32, u"3F800000"}, {28, u"42C8000000000000053E02"}})
    ASSERT_TRUE(bus_.Write(kAddress, 3, index, value).Ok());
  Connect();
  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 3"));
  ASSERT_TRUE(PumpUntil([&] { return control->Txt(29).Text() == u"1.000"; }));
  Advance(2000);  // the start-up timer
  EXPECT_EQ(control->pageName, u"Analog Input 3");
  ASSERT_TRUE(control->Txt(29).Type(u"2.5"));
  control->WriteButton().Click();
  EXPECT_TRUE(Reached({3, 32, u"40200000"}));
  for (const Access& access : Accesses())
    EXPECT_TRUE(access.written.empty() || access.slot == 3) << access.slot << "," << access.index;
}

TEST_F(ControlOnKrg60, TransducerScaleWrittenAsTheDeviceExpectsIt) {
  Connect();
  Advance(2000);
  ASSERT_TRUE(PumpUntil([&] { return control->connectionState == u"Connected"; }));
  ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
  ASSERT_TRUE(control->Tabs(u"SSTabTRD").SelectTab(8));  // "Trd 9"
  ASSERT_TRUE(control->Combo(u"cmbMeasuredTypeTRD9").SelectText(u"Current"));
  ASSERT_TRUE(control->Txt(31).Type(u"20"));
  ASSERT_TRUE(control->Txt(28).Type(u"4,0"));
  ASSERT_TRUE(control->Combo(u"cmbUnitOutputTRD9").SelectText(u"mA"));
  control->WriteButton().Click();
  ASSERT_TRUE(PumpUntil([&] {
    for (const Access& access : Accesses())
      if (access.written == u"41A000004080000004BB00") return true;
    return false;
  }));
}

TEST_F(ControlOnKrg60, OfflinePageEditsAndSavesTheDataSet) {
  Advance(2000);  // no communication: the DTM reports itself offline
  ASSERT_TRUE(PumpUntil([&] { return control->connectionState == u"Disconnected"; }));
  ASSERT_TRUE(control->Tree().ClickNode(u"Factory"));
  EXPECT_EQ(Env().messageBoxes.Shown().back().text, u"Device is Disconnected!");
  ASSERT_TRUE(PumpUntil([&] { return control->Combo(u"cmbOffLineSensorType(5)").Text() == u"Pt 100 IEC"; }));
  EXPECT_EQ(control->Txt(64).Text(), u"850.00");
  EXPECT_EQ(control->Combo(u"cmbOffLineUnitOutputTRD(1)").Text(), u"mA");

  ASSERT_TRUE(control->Tabs(u"SSTabOffLineTrd").SelectTab(5));
  ASSERT_TRUE(control->Combo(u"cmbOffLineSensorType(5)").SelectText(u"T/C Type K IEC"));
  ASSERT_TRUE(control->Combo(u"cmbOffLineRJType(5)").SelectText(u"Enabled"));
  ASSERT_TRUE(control->Txt(73).Type(u"1200"));
  control->SaveButton().Click();
  // Input 6 occupies the data-set rows 21..24.
  ASSERT_TRUE(PumpUntil([&] { return Value(21) == u"85"; }));
  EXPECT_EQ(Value(22), u"02");
  EXPECT_EQ(Value(23), u"01");
  EXPECT_EQ(Value(24), u"44960000C348000003E900");
  EXPECT_EQ(Value(1), u"66");
  EXPECT_EQ(Value(36), u"41A000004080000004BB00");
  EXPECT_TRUE(Accesses().empty());
}

// What the device holds beyond the page's lists: a unit the AI list lacks goes back unchanged when
// only the damping is written, and the transducer's default sensor type is named.
TEST_F(ControlOnKrg60, TheDevicesUnitAndSensorTypeAreShownAndKept) {
  const std::u16string bar = u"42C8000000000000047100";  // 100, 0, bar
  for (const Access& value :
       {Access{1, 21, u"08"}, Access{1, 22, u"080808"}, Access{1, 30, u"0108"}, Access{1, 32, u"3F800000"},
        Access{1, 28, bar}, Access{13, 25, u"66"}, Access{13, 28, u"44548000C348000003E900"}})
    ASSERT_TRUE(bus_.Write(kAddress, static_cast<std::uint8_t>(value.slot),
                           static_cast<std::uint8_t>(value.index), value.written)
                    .Ok());
  Connect();
  Advance(2000);
  ASSERT_TRUE(PumpUntil([&] { return control->Frame(u"frmInfo").Visible(); }));

  ASSERT_TRUE(control->Tree().ClickNode(u"Analog Input 1"));
  ASSERT_TRUE(PumpUntil([&] { return control->Txt(29).Text() == u"1.000"; }));
  EXPECT_EQ(control->Combo(u"cmbAIUnitOutScale").Text(), u"bar");
  ASSERT_TRUE(control->Txt(29).Type(u"2.5"));
  control->WriteButton().Click();
  EXPECT_TRUE(Reached({1, 32, u"40200000"}));
  EXPECT_TRUE(Reached({1, 28, bar}));

  ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
  EXPECT_TRUE(PumpUntil([&] { return control->Txt(59).Text() == u"Pt 100 IEC"; }));
  EXPECT_EQ(control->Combo(u"cmbUnitOutputTRD1").Text(), u"°C");
}

// A tag with characters the page once cut at reads back whole; one the device cannot store is
// refused before anything reaches it.
TEST_F(ControlOnKrg60, ATagIsReadBackAsWritten) {
  Connect();
  Advance(2000);
  ASSERT_TRUE(PumpUntil([&] { return control->Frame(u"frmInfo").Visible(); }));

  ASSERT_TRUE(control->Txt(53).Type(u"Temp\u03A9"));
  control->WriteButton().Click();
  EXPECT_EQ(control->StatusBar().PanelText(4),
            u"Not written: Physical Block Tag holds \"\u03A9\", a character the device cannot store");

  const std::u16string tag = u"TT-101 (A) #1";
  ASSERT_TRUE(control->Txt(53).Type(tag));
  control->WriteButton().Click();
  EXPECT_TRUE(Reached({1, 118, krg60ui::mFunctions::VisibleStringToHex(tag)}));
  for (const Access& access : Accesses()) EXPECT_NE(access.written.substr(0, 8), u"54656D70");
  // Only the read after the write can fill the box again.
  control->Txt(53).SetText({});
  Advance(2000);
  EXPECT_TRUE(PumpUntil([&] { return control->Txt(53).Text() == tag; }));
}

// Units the offline lists lack, in the DTM's data set: each is shown, every later input too, and a
// save of another change keeps them.
TEST_F(ControlOnKrg60, OfflineUnitsOutsideTheListsAreShownAndSaved) {
  const std::u16string milliampere = u"41A000004080000004BB00", percent = u"42C8000000000000053E00";
  std::vector<std::u16string> dataSet;
  for (int k = 1; k <= 8; ++k)
    dataSet.insert(dataSet.end(), {u"66", u"02", u"00", k == 1 ? milliampere : u"44548000C348000003E900"});
  dataSet.insert(dataSet.end(), {u"01", percent, u"01", milliampere});
  ASSERT_EQ(Write(u"92", dataSet), S_OK);
  Advance(2000);
  ASSERT_TRUE(PumpUntil([&] { return control->connectionState == u"Disconnected"; }));
  ASSERT_TRUE(control->Tree().ClickNode(u"Transducer"));
  ASSERT_TRUE(PumpUntil([&] { return control->Combo(u"cmbOffLineUnitOutputTRD(1)").Text() == u"mA"; }));
  EXPECT_EQ(control->Combo(u"cmbOffLineUnitOutput(0)").Text(), u"mA");
  EXPECT_EQ(control->Combo(u"cmbOffLineUnitOutputTRD(0)").Text(), u"%");
  EXPECT_EQ(control->Combo(u"cmbOffLineSensorType(7)").Text(), u"Pt 100 IEC");

  ASSERT_TRUE(control->Tabs(u"SSTabOffLineTrd").SelectTab(5));
  ASSERT_TRUE(control->Txt(73).Type(u"1200"));
  control->SaveButton().Click();
  ASSERT_TRUE(PumpUntil([&] { return Value(24) == u"44960000C348000003E900"; }));
  EXPECT_EQ(Value(4), milliampere);
  EXPECT_EQ(Value(34), percent);
  EXPECT_TRUE(Accesses().empty());
}

}  // namespace
