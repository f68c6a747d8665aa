// What Write sends for changed fields, what it refuses and how it says so, and the answers that
// belong to another block than the one shown.
#include "com/text.h"
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

// Shows transducer 1 with the device's scale (850 °C to -200 °C, decimal point 3).
class TransducerWriteTest : public ControlTest {
 protected:
  // The order matters: the control has to be online before the click asks for the page, and the
  // answer needs that outstanding read to fill anything.
  void SetUp() override {
    GoOnline();
    ClickNode(u"Transducer");
    // In hex digits the scale is 44548000 (850 as a single), C3480000 (-200), 03E9 (°C) and 03
    // (decimal point), 22 digits in all.
    Answer(1500, Reply({{u"SensorType", u"66"}, {u"OutputScale", u"44548000C348000003E903"}}));
  }
  // Clicks Write as a side effect. The request count before and after tells a refused Write from a
  // sent one, so an older request is never mistaken for this Write's.
  std::u16string WrittenScale() {
    const std::size_t sent = dtm->requests.size();
    control->WriteButton().Click();
    return dtm->requests.size() > sent ? Attribute(LastRequest(), 1) : u"(nothing written)";
  }
  std::u16string Status() { return control->StatusBar().PanelText(4); }
};

TEST_F(TransducerWriteTest, TypedNumbersAreEncodedExactlyOrRefusedWithTheirField) {
  struct Case {
    // Goes into the upper value's box only, so the rest of each expected record stays at -200, °C
    // and 3.
    const char16_t* typed;
    std::u16string scale;  // or the status text of a refusal
  };
  const Case cases[] = {
      {u" -12.5", u"C1480000C348000003E903"},
      {u"12.5 ", u"41480000C348000003E903"},
      {u"3.4E38", u"7F7FC99EC348000003E903"},
      // The largest value a box shows is written too, as the nearest single.
      {u"339999995214435971560550058313423781888.000", u"7F7FC99EC348000003E903"},
      {u"12a.5", u"Not written: Output Scale EU 100% \"12a.5\" is no number (up to 3.4E38)"},
      {u"--5.5", u"Not written: Output Scale EU 100% \"--5.5\" is no number (up to 3.4E38)"},
      {u"abc", u"Not written: Output Scale EU 100% \"abc\" is no number (up to 3.4E38)"},
      {u"4E38", u"Not written: Output Scale EU 100% \"4E38\" is no number (up to 3.4E38)"},
  };
  // All cases run on one page, each typed over the one before, so a refusal must not block the
  // next Write. Spaces around a number are dropped: " -12.5" becomes C1480000. 4E38 is refused
  // because it exceeds the largest single, about 3.4028E38.
  for (const Case& c : cases) {
    // Counted before WrittenScale clicks Write; a refusal has to leave this number as it is.
    const std::size_t sent = dtm->requests.size();
    control->Txt(1).Type(c.typed);
    const std::u16string written = WrittenScale();
    if (c.scale.rfind(u"Not written", 0) == 0) {
      EXPECT_EQ(dtm->requests.size(), sent) << Narrow(c.typed);
      EXPECT_EQ(Status(), c.scale) << Narrow(c.typed);
    } else {
      EXPECT_EQ(written, c.scale) << Narrow(c.typed);
      EXPECT_EQ(Status(), krg60ui::kWriting);
    }
  }
}

TEST_F(TransducerWriteTest, TheTabOffersTheSensorUnitsAndShowsTheDevicesUnit) {
  ui::ComboBox& units = control->Combo(u"cmbUnitOutputTRD1");
  EXPECT_EQ(units.Text(), u"°C");
  EXPECT_EQ(units.Items(), (std::vector<std::u16string>{u"°C", u"°F", u"°R", u"K", u"mV", u"Ohm", u"mA"}));
  // A changed unit keeps the decimal point the device answered.
  ASSERT_TRUE(units.SelectText(u"K"));
  // Only the unit changes, from 03E9 (1001) to 03E8 (1000); the trailing 03 is the answered
  // decimal point.
  EXPECT_EQ(WrittenScale(), u"44548000C348000003E803");
  // A unit the list lacks is added so that the device's unit shows.
  SelectTab(u"SSTabTRD", 0);
  // 100, 0, unit 053E and decimal point 0.
  Answer(1500, Reply({{u"SensorType", u"66"}, {u"OutputScale", u"42C8000000000000053E00"}}));
  EXPECT_EQ(units.Text(), u"%");
  EXPECT_EQ(WrittenScale(), u"42C8000000000000053E00");
  // An emptied box sends no half record.
  control->Txt(2).Type(u"");
  // Box 2 holds the lower value. The upper value and the unit are still there, but a record is
  // sent whole or not at all.
  EXPECT_EQ(WrittenScale(), u"(nothing written)");
  EXPECT_EQ(Status(), u"Not written: Output Scale needs every one of its values");
}

TEST_F(TransducerWriteTest, AValueTheDtmCouldNotReadIsNeverWrittenAsANumber) {
  SelectTab(u"SSTabTRD", 0);
  // An empty value is how a failed read of the scale arrives.
  Answer(1500, Reply({{u"SensorType", u"66"}, {u"OutputScale", u""}}));
  EXPECT_EQ(control->Txt(1).Text(), u"");
  EXPECT_EQ(control->Txt(2).Text(), u"");
  // With both boxes empty the Write still goes out and carries "None" for the scale, not zeros the
  // device would take as a real range.
  EXPECT_EQ(WrittenScale(), u"None");
  // One value of two is a half record, so what was "None" a moment ago is now a refusal.
  control->Txt(1).Type(u"100");
  EXPECT_EQ(WrittenScale(), u"(nothing written)");
  EXPECT_EQ(Status(), u"Not written: Output Scale needs every one of its values");
}

TEST_F(ControlTest, AnOverLongTagIsRefused) {
  GoOnline();
  ClickNode(u"Device Identification");
  control->Txt(53).Type(std::u16string(36, u'T'));
  control->WriteButton().Click();
  // The last request is still the page's read, which shows that the Write sent nothing.
  EXPECT_EQ(LastRequest().kind, u"read");
  EXPECT_EQ(control->StatusBar().PanelText(4),
            u"Not written: Physical Block Tag is longer than 32 characters");
  // 34 characters as typed but 32 once trimmed, so the limit applies to the trimmed text and 32
  // itself is allowed.
  control->Txt(53).Type(u" " + std::u16string(32, u'T') + u" ");
  control->WriteButton().Click();
  std::u16string tag;
  // 54 is the hex code of "T"; the tag goes out as 64 digits without padding.
  for (int i = 0; i < 32; ++i) tag += u"54";
  EXPECT_EQ(Attribute(LastRequest(), 1), tag);
}

TEST_F(ControlTest, ALateAnswerFillsOnlyThePageOfItsBlock) {
  GoOnline();
  ClickNode(u"Analog Input 3");
  // Both reads are now outstanding while the page shows input 7.
  ClickNode(u"Analog Input 7");
  // The two answers differ in the damping alone, so the damping box tells whose answer filled the
  // page.
  const auto answer = [](const char16_t* damping) {
    return Reply({{u"AITarget", u"08"},
                  {u"AIActual", u"08"},
                  {u"AIChannel", u"0708"},
                  {u"AIDamping", damping},
                  {u"AIScaleOutput", u"42C800000000000003E900"}});
  };
  Answer(300, answer(u"40400000"));  // AI 3's, asked first
  // 40400000 is 3 s; it belongs to input 3 and must leave the boxes of input 7 empty.
  EXPECT_EQ(control->Txt(29).Text(), u"");
  EXPECT_EQ(control->Combo(u"cmbAITarget").CurSel(), ui::ComboBox::kNone);
  Answer(300, answer(u"40E00000"));  // AI 7's
  EXPECT_EQ(control->Txt(29).Text(), u"7.000");
  control->WriteButton().Click();
  EXPECT_EQ(Attribute(LastRequest(), 3), u"40E00000");
  // The request names its block, so the Write reaches input 7 although input 3 answered last but
  // one.
  EXPECT_EQ(Attribute(LastRequest(), 5), u"7");
  // An answer nobody asked for fills nothing.
  Answer(300, answer(u"40400000"));
  EXPECT_EQ(control->Txt(29).Text(), u"7.000");
}

TEST_F(ControlTest, ModeListsHoldRcas) {
  GoOnline();
  ClickNode(u"Analog Input 1");
  // Mode 02 is Rcas and 08 is Auto, in the target and the actual list alike.
  Answer(300, Reply({{u"AITarget", u"02"},
                     {u"AIActual", u"02"},
                     {u"AIChannel", u"0108"},
                     {u"AIDamping", u"00000000"},
                     {u"AIScaleOutput", u"42C800000000000003E900"}}));
  EXPECT_EQ(control->Combo(u"cmbAITarget").Text(), u"Rcas");
  EXPECT_EQ(control->Combo(u"cmbAIActual").Text(), u"Rcas");
  ASSERT_TRUE(control->Combo(u"cmbAITarget").SelectText(u"Auto"));
  control->WriteButton().Click();
  EXPECT_EQ(Attribute(LastRequest(), 1), u"08");
}

TEST_F(ControlTest, OfflineReadThatFailedIsTriedAgain) {
  Answer(0, kOffline);
  dtm->failsRequests = true;
  ClickNode(u"Transducer");
  // The refused read leaves no request behind, and it must not count as done or the page would
  // stay empty.
  EXPECT_TRUE(dtm->requests.empty());
  dtm->failsRequests = false;
  ClickNode(u"Transducer");
  // The second click adds nothing, because the read of the first one was taken.
  ClickNode(u"Transducer");
  ASSERT_EQ(PageRequests().size(), 1u);
  EXPECT_EQ(PageRequests()[0].code, u"91");
}

TEST_F(ControlTest, OfflinePageShowsEveryConnectionAndSaysWhySaveFailed) {
  Answer(0, kOffline);
  ClickNode(u"Transducer");
  TagValues values;
  // Inputs 1 to 8 give four rows each and 9 and 10 two each, 36 in this fixed order. Input 1 gets
  // another connection than the rest, so a mixed-up row would show.
  for (int k = 1; k <= 8; ++k) {
    const std::u16string n = com::FormatDecimal(k);
    values.push_back({u"SensorTypeTrd" + n, u"66"});
    values.push_back({u"SensorConnectionTrd" + n, k == 1 ? u"01" : u"04"});
    values.push_back({u"RJTypeTrd" + n, u"00"});
    values.push_back({u"ScaleOutTrd" + n, u"44548000C348000003E903"});
  }
  for (const char16_t* n : {u"9", u"10"}) {
    values.push_back({u"MeasuredTypeTrd" + std::u16string(n), u"01"});
    values.push_back({u"ScaleOutTrd" + std::u16string(n), u"41A000004080000004BC02"});
  }
  Answer(9100, Reply(values));
  // The control indices start at 0: (0) is input 1 and (7) is input 8, while TRD(1) is number 10.
  EXPECT_EQ(control->Combo(u"cmbOffLineSensorConnection(0)").Text(), u"Two wires dual");
  EXPECT_EQ(control->Combo(u"cmbOffLineSensorConnection(7)").Text(), u"Four wires");
  EXPECT_EQ(control->Combo(u"cmbOffLineUnitOutputTRD(1)").Text(), u"mA");

  // Saved unchanged: the data set goes back as it was read.
  control->SaveButton().Click();
  ASSERT_EQ(LastRequest().code, u"92");
  // Attributes count from 1, so values[0] is attribute 1 and values[35] is attribute 36.
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(Attribute(LastRequest(), static_cast<int>(i) + 1), values[i].second) << i + 1;

  // A request the DTM does not take leaves the edit markers and says so.
  ui::ComboBox& rjType = control->Combo(u"cmbOffLineRJType(0)");
  ASSERT_TRUE(rjType.SelectText(u"Enabled"));
  dtm->failsRequests = true;
  control->SaveButton().Click();
  // The edit is still unsaved, so its colour has to stay.
  EXPECT_EQ(rjType.BackColor(), krg60ui::kPendingEditColour);
  EXPECT_EQ(control->StatusBar().PanelText(4), u"Not saved: the DTM did not take the offline parameters");
  // The DTM takes requests again, so the next refusal can come only from the typed text.
  dtm->failsRequests = false;
  control->Txt(64).Type(u"x");
  control->SaveButton().Click();
  EXPECT_EQ(control->StatusBar().PanelText(4),
            u"Not saved: Trd 1 Output Scale EU 100% \"x\" is no number (up to 3.4E38)");
}

}  // namespace
}  // namespace krg60ui_test
