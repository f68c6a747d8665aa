// Analog output, observe, display and offline transducer pages.
#include "com/text.h"
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

using krg60ui::kLoadedColour;
using krg60ui::kPendingEditColour;

// Each step opens a tab, fills it from an answer or by hand, and checks the record Write builds.
// Answer numbers are the read code times 100, so 800 answers read 8. The block number goes along
// as 11 for Analog Output 1, in an attribute whose position depends on the write code.
TEST_F(ControlTest, AnalogOutputAnswersAndWrites) {
  GoOnline();
  ClickNode(u"Analog Output 1");
  // A scale record is two big-endian floats, the upper end first, then the unit and one last byte.
  // 42C80000 is 100 and 00000000 is 0 with 053E for %; 41A00000 is 20 and 40800000 is 4 with 04BB
  // for mA. Txt(37) shows an upper end and Txt(17) a lower one.
  Answer(800, Reply({{u"PVScale", u"42C8000000000000053E00"}, {u"OutScale", u"41A000004080000004BB00"}}));
  EXPECT_EQ(control->Txt(37).Text(), u"100.00");
  EXPECT_EQ(control->Combo(u"cmbUnitPVScale").Text(), u"%");
  EXPECT_EQ(control->Txt(17).Text(), u"4.00");
  EXPECT_EQ(control->Combo(u"cmbUnitOutScale").Text(), u"mA");
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"8");
  EXPECT_EQ(Attribute(LastRequest(), 1), u"42C8000000000000053E00");
  EXPECT_EQ(Attribute(LastRequest(), 2), u"41A000004080000004BB00");
  EXPECT_EQ(Attribute(LastRequest(), 3), u"11");

  SelectTab(u"SSTabAO", 1);
  // Target 10 shows as Man, yet Actual 081098 shows as Auto, so the 10 in its middle does not
  // decide the text. OutputMan is a float followed by a status byte: 42480000 is 50 and 80 is Good
  // (NC).
  Answer(900, Reply({{u"Target", u"10"}, {u"Actual", u"081098"}, {u"OutputMan", u"4248000080"}}));
  EXPECT_EQ(control->Combo(u"cmbTarget").Text(), u"Man");
  EXPECT_EQ(control->Combo(u"cmbActual").Text(), u"Auto");
  EXPECT_EQ(control->Txt(20).Text(), u"50.000");
  EXPECT_EQ(control->Combo(u"cmbStatusOutputMan").Text(), u"Good (NC)");
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"9");
  EXPECT_EQ(Attribute(LastRequest(), 1), u"10");
  EXPECT_EQ(Attribute(LastRequest(), 2), u"4248000080");  // unchanged: the status the device answered
  // 50.5 is 424A0000. Editing the number alone also replaces the status byte, from the answered 80
  // to 63.
  control->Txt(20).Type(u"50.5");
  control->WriteButton().Click();
  EXPECT_EQ(Attribute(LastRequest(), 2), u"424A000063");  // a manual value is written as simulated

  // No answer was given for this tab, so the chosen Rcas, written as 02, and the block number are
  // all there is to send; the third attribute stays None.
  SelectTab(u"SSTabAOModeBlock", 2);
  ASSERT_TRUE(control->Combo(u"cmbTargetAORemote").SelectText(u"Rcas"));
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"11");
  EXPECT_EQ(Attribute(LastRequest(), 1), u"02");
  EXPECT_EQ(Attribute(LastRequest(), 2), u"11");
  EXPECT_EQ(Attribute(LastRequest(), 3), u"None");

  SelectTab(u"SSTabAO", 2);
  ASSERT_TRUE(control->Combo(u"cmbFailSafeType").SelectText(u"Last Setpoint"));
  // 2 goes out as the float 40000000. The second attribute was neither answered nor edited and is
  // therefore sent as None, not as an empty value or zero.
  control->Txt(24).Type(u"2");
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"12");
  EXPECT_EQ(Attribute(LastRequest(), 1), u"01");
  EXPECT_EQ(Attribute(LastRequest(), 2), u"None");
  EXPECT_EQ(Attribute(LastRequest(), 3), u"40000000");
  EXPECT_EQ(Attribute(LastRequest(), 4), u"11");

  // The value 0480 matches no entry of cmbPosition, so nothing is selected there. Txt(27) then
  // stays empty although the same reply carries a deviation of 1.0 (3F800000).
  SelectTab(u"SSTabAO", 3);
  Answer(1100, Reply({{u"ReadBackPos", u"42C8000080"},
                      {u"DiscreteValve", u"0480"},
                      {u"SetpointDeviation", u"3F800000"}}));
  EXPECT_EQ(control->Txt(25).Text(), u"100.000");
  EXPECT_EQ(control->Combo(u"cmbPosition").CurSel(), ui::ComboBox::kNone);
  EXPECT_EQ(control->Txt(27).Text(), u"");

  // The simulation record puts the status first, unlike OutputMan: 80 for Good (NC), 41480000 for
  // 12.5, then 01 for Active.
  SelectTab(u"SSTabAO", 4);
  ASSERT_TRUE(control->Combo(u"cmbAOStatusSim").SelectText(u"Good (NC)"));
  control->Txt(0).Type(u"12.5");
  ASSERT_TRUE(control->Combo(u"cmbSimulateEnableAO").SelectText(u"Active"));
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"13");
  EXPECT_EQ(Attribute(LastRequest(), 1), u"804148000001");
}

TEST_F(ControlTest, ObserveLabelsShowValuesQualityAndScales) {
  ClickNode(u"Observe");
  // The number in the label names is not the tab index: tab 10 fills the labels ending in Trd9,
  // and tab 9 those ending in Trd(1).
  SelectTab(u"SSTabTRDView", 10);  // "AO 1"
  // PV 42C80000 is 100 with status 40, Uncertain. The scale gives 44548000 for 850, C3480000 for
  // -200 and 03E9 for °C. OutAO has just its four float bytes, which is the case of a value
  // without a status.
  Answer(3300, Reply({{u"PV", u"42C8000040"},
                      {u"PVScale", u"44548000C348000003E900"},
                      {u"OutAO", u"41480000"},
                      {u"ScaleAO", u"41A000004080000004BB00"},
                      {u"ReadBackPos", u"00000000C0"}}));
  EXPECT_EQ(control->Caption(u"lbPVValueTrd9").Text(), u"100.000");
  EXPECT_EQ(control->Caption(u"lbPVStatusTrd9").Text(), u"Uncertain");
  EXPECT_EQ(control->Caption(u"lbPVEU100Trd9").Text(), u"850.00");
  EXPECT_EQ(control->Caption(u"lbPVEU0Trd9").Text(), u"-200.00");
  EXPECT_EQ(control->Caption(u"lbPVEUUnitTrd9").Text(), u"°C");
  EXPECT_EQ(control->Caption(u"lbOutValueTrd9").Text(), u"12.500");
  EXPECT_EQ(control->Caption(u"lbOutStatusTrd9").Text(), u"Uncertain");  // no status digits: the PV's
  EXPECT_EQ(control->Caption(u"lbArray(105)").Text(), u"4.00");
  EXPECT_EQ(control->Caption(u"lbOutEUUnitTrd9").Text(), u"mA");
  EXPECT_EQ(control->Caption(u"ReadbackstatusTrd9").Text(), u"Good (C)");

  SelectTab(u"SSTabTRDView", 9);                  // "AI10"
  // 3F is the highest status byte whose top two bits are 00, so it still reads Bad; 40, one more,
  // read Uncertain above.
  Answer(4300, Reply({{u"PV", u"000000003F"}}));  // stops at the missing scale
  EXPECT_EQ(control->Caption(u"lbPVValueTrd(1)").Text(), u"0.000");
  EXPECT_EQ(control->Caption(u"lbPVStatusTrd(1)").Text(), u"Bad");
  EXPECT_EQ(control->Caption(u"lbPVEU100Trd(1)").Text(), u"");
}

TEST_F(ControlTest, DisplayMonitorFollowsBlockAndRelativeIndex) {
  // The monitor's relative index list depends on the chosen block, so the block has to be shown
  // before the index can be looked up in it.
  GoOnline();
  ClickNode(u"LCD Config");
  SelectTab(u"SSTabLCD", 1);
  Answer(3600, Reply({{u"LCDFunctionBlock", u"01"},
                      {u"LCDRelIndex", u"0008"},
                      {u"LCDElement", u"FF"},
                      {u"LCDMnemonic", u"54454D5000"},
                      {u"LCDDecPoint", u"2"},
                      {u"LCDAlphaNum", u"01"}}));
  EXPECT_EQ(control->Combo(u"cmbFunctionBlockMonit(1)").Text(), u"Transducer");
  EXPECT_EQ(control->Combo(u"cmbRelativeIndexMonit(1)").Count(), 12);
  EXPECT_EQ(control->Combo(u"cmbRelativeIndexMonit(1)").Text(), u"Primary Value 1");
  // The number behind a named index is kept in Txt(112) even while that field is hidden; choosing
  // "User Index" reveals it for editing.
  EXPECT_EQ(control->Txt(112).Text(), u"8");
  EXPECT_FALSE(control->Txt(112).Visible());
  EXPECT_EQ(control->Txt(128).Text(), u"Whole Structure");
  // The mnemonic text ends at the first zero byte, so 54454D5000 shows as TEMP.
  EXPECT_EQ(control->Txt(127).Text(), u"TEMP");
  EXPECT_EQ(control->Combo(u"cmbDecimalPointMonit(1)").Text(), u"2");
  EXPECT_EQ(control->Combo(u"cmbAlphaNumFieldMonit(1)").Text(), u"True");

  ASSERT_TRUE(control->Combo(u"cmbRelativeIndexMonit(1)").SelectText(u"User Index"));
  EXPECT_TRUE(control->Txt(112).Visible());
  // 300 is sent as the two-byte 012C.
  control->Txt(112).Type(u"300");
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"25");
  // The fields left as shown go back as the device answered them.
  const std::vector<std::u16string> want = {u"01", u"012C", u"FF", u"54454D5000", u"2", u"01"};
  // The untouched mnemonic goes back in the five bytes that were answered, not padded to the 16
  // bytes of a changed one.
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(Attribute(LastRequest(), n), want[static_cast<std::size_t>(n - 1)]) << n;

  // A relative index beyond two bytes is not sent.
  control->Txt(112).Type(u"70000");
  // The count covers all requests, so a refused value must not even cause the state read that
  // precedes a write.
  const std::size_t sent = dtm->requests.size();
  control->WriteButton().Click();
  EXPECT_EQ(dtm->requests.size(), sent);
  EXPECT_EQ(control->StatusBar().PanelText(4),
            u"Not written: Number \"70000\" is no relative index (0 to 65535)");
  // A changed mnemonic is 16 bytes; a longer one is refused.
  control->Txt(112).Type(u"300");
  control->Txt(127).Type(u"TEMPERATURE");
  control->WriteButton().Click();
  // TEMPERATURE is 11 characters, or 22 hex digits; ten zeros add the five bytes missing to 16.
  EXPECT_EQ(Attribute(LastRequest(), 4), u"54454D5045524154555245" + std::u16string(10, u'0'));
  // With its blank this text has 17 characters, one beyond the limit.
  control->Txt(127).Type(u"TEMPERATURE INPUT");
  const std::size_t written = dtm->requests.size();
  control->WriteButton().Click();
  EXPECT_EQ(dtm->requests.size(), written);
  EXPECT_EQ(control->StatusBar().PanelText(4), u"Not written: Mnemonic is longer than 16 characters");

  // A block the list does not hold ends the renderer at once.
  Answer(3600, Reply({{u"LCDFunctionBlock", u"02"}, {u"LCDRelIndex", u"0005"}}));
  // The block shown by the first answer stays, because 02 has no entry to replace it with.
  EXPECT_EQ(control->Combo(u"cmbFunctionBlockMonit(1)").Text(), u"Transducer");

  SelectTab(u"SSTabLCD", 10);
  // The byte is hexadecimal but the list is decimal: 0A is shown as 10 and must return as 0A.
  Answer(3900, Reply({{u"LCDSwitch", u"0A"}}));
  EXPECT_EQ(control->Combo(u"cmbLCDSwitch").Text(), u"10");
  control->WriteButton().Click();
  EXPECT_EQ(LastRequest().code, u"28");
  EXPECT_EQ(Attribute(LastRequest(), 1), u"0A");
}

// The page shows the stored data set while the device is offline, and Save writes it back whole.
// The order of the pairs built here is also the order of the attributes in the write, so a changed
// tag order breaks the comparison at the end.
TEST_F(ControlTest, OfflinePageShowsTheDataSetAndSavesItBack) {
  Answer(0, kOffline);
  ClickNode(u"Transducer");
  std::vector<std::pair<std::u16string, std::u16string>> values;
  // Eight inputs with four values each make 32, and inputs 9 and 10 add two each. That is 36,
  // exactly the number of attributes a request has.
  for (int k = 1; k <= 8; ++k) {
    const std::u16string n = com::FormatDecimal(k);
    values.push_back({u"SensorTypeTrd" + n, u"66"});
    values.push_back({u"SensorConnectionTrd" + n, u"03"});
    values.push_back({u"RJTypeTrd" + n, u"01"});
    values.push_back({u"ScaleOutTrd" + n, u"44548000C348000003E900"});
  }
  for (int k = 9; k <= 10; ++k) {
    values.push_back({u"MeasuredTypeTrd" + com::FormatDecimal(k), u"01"});
    values.push_back({u"ScaleOutTrd" + com::FormatDecimal(k), u"41A000004080000004BB00"});
  }
  std::u16string reply = u"<ViewData>";
  for (const auto& [tag, value] : values)
    reply += u"<ControlData tag='" + tag + u"' value='" + value + u"' />";
  reply += u"</ViewData>";
  Answer(9100, reply);
  // The list indexes count from 0 while the tags count from 1, so list (5) shows SensorTypeTrd6.
  EXPECT_EQ(control->Combo(u"cmbOffLineSensorType(5)").Text(), u"Pt 100 IEC");
  EXPECT_EQ(control->Combo(u"cmbOffLineSensorConnection(0)").Text(), u"Three wires");
  EXPECT_EQ(control->Combo(u"cmbOffLineRJType(7)").Text(), u"Enabled");
  EXPECT_EQ(control->Txt(64).Text(), u"850.00");
  EXPECT_EQ(control->Txt(63).Text(), u"-200.00");
  EXPECT_EQ(control->Combo(u"cmbOffLineUnitOutput(0)").Text(), u"°C");
  EXPECT_EQ(control->Combo(u"cmbOffLineMeasuredType(1)").Text(), u"Current");
  EXPECT_EQ(control->Txt(82).Text(), u"20.00");

  // The sixth input's tab is opened first, then its sensor type is changed. Just that list takes
  // the pending colour; its neighbour (4) keeps the loaded one.
  ASSERT_TRUE(control->Tabs(u"SSTabOffLineTrd").SelectTab(5));
  ASSERT_TRUE(control->Combo(u"cmbOffLineSensorType(5)").SelectText(u"T/C Type K IEC"));
  EXPECT_EQ(control->Combo(u"cmbOffLineSensorType(5)").BackColor(), kPendingEditColour);
  EXPECT_EQ(control->Combo(u"cmbOffLineSensorType(4)").BackColor(), kLoadedColour);

  // One No is queued, so it meets the first Save: the last request is still the read 91, and the
  // edit stays pending for the second click.
  Env().messageBoxes.QueueAnswer(ui::IDNO);
  control->SaveButton().Click();
  EXPECT_EQ(LastRequest().code, u"91");
  control->SaveButton().Click();  // Yes
  ASSERT_EQ(LastRequest().kind, u"write");
  EXPECT_EQ(LastRequest().code, u"92");
  EXPECT_EQ(Env().messageBoxes.Shown().back().text, u"Save offline parameters?");
  // Input 6 starts at position (6 - 1) * 4 = 20, where its sensor type stands. The new type is
  // written there as 85 instead of 66, and the other 35 values must return unchanged.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::u16string want = i == 20 ? u"85" : values[i].second;  // input 6: T/C type K
    EXPECT_EQ(Attribute(LastRequest(), static_cast<int>(i) + 1), want) << Narrow(values[i].first);
  }
  // The colour goes back to loaded on the save itself; no answer has been delivered in between.
  EXPECT_EQ(control->Combo(u"cmbOffLineSensorType(5)").BackColor(), kLoadedColour);

  // An incomplete scale record is never stored.
  ASSERT_TRUE(control->Tabs(u"SSTabOffLineTrd").SelectTab(8));
  ASSERT_TRUE(control->Txt(79).Type(u""));
  // The count is taken after the field is emptied, so it shows that Save sends nothing at all, not
  // a write with the bad record left out.
  const std::size_t sent = dtm->requests.size();
  control->SaveButton().Click();
  EXPECT_EQ(dtm->requests.size(), sent);
}

}  // namespace
}  // namespace krg60ui_test
