// Units and sensor types the device holds beyond what a page's list offers: each is shown, and a
// write or save that does not touch it sends it back as the device has it.
#include "com/text.h"
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

// A tab showing a scale record whose unit its list lacks; one other field is edited and written.
struct UnitCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  std::u16string node;
  int tab;  // of SSTabAI or SSTabAO, after the node
  // The code the reply arrives under; from 800 on the test takes the tab from SSTabAO.
  long answer;
  TagValues reply;
  // The list that shows the unit, and the text expected in it.
  std::u16string unitList, unit;
  // The index of the text box that receives `typed`.
  int editedBox;
  std::u16string typed;
  // The request code expected of the write.
  std::u16string code;
  std::vector<std::u16string> request;  // the first attributes; "None" after them
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const UnitCase& c, std::ostream* out) {
  *out << c.name;
}

// Two singles of eight digits, the unit code in four and the decimal point in two: 22 digits.
constexpr char16_t kBar[] = u"42C8000000000000047100";         // 100, 0, bar (1137), decimal point 0
// Only 20 digits; a write has to send the record back at this length, without adding a
// decimal-point byte.
constexpr char16_t kCubicPerHour[] = u"42C80000000000000545";  // 100, 0, m³/h (1349), no decimal point
// The AO records as the device has them: no decimal-point byte.
constexpr char16_t kCelsius[] = u"42C800000000000003E9";  // 100, 0, °C (1001)
constexpr char16_t kVolt[] = u"41A000004080000004D8";     // 20, 4, V (1240)

// Only the scale differs between the cases; the damping 3F800000 is 1 s, which the edits of box 29
// replace.
TagValues AIBasic(const char16_t* scale) {
  return {{u"AITarget", u"08"},
          {u"AIActual", u"08"},
          {u"AIChannel", u"0108"},
          {u"AIDamping", u"3F800000"},
          {u"AIScaleOutput", scale}};
}

std::vector<UnitCase> UnitCases() {
  return {
      {"AIBasicInBar",
       u"Analog Input 1",
       0,
       300,
       AIBasic(kBar),
       u"cmbAIUnitOutScale",
       u"bar",
       29,
       u"2.5",
       u"2",
       {u"08", u"0108", u"40200000", kBar, u"1"}},
      {"AIBasicInCubicMetresPerHour",
       u"Analog Input 4",
       0,
       300,
       AIBasic(kCubicPerHour),
       u"cmbAIUnitOutScale",
       u"m³/h",
       29,
       u"2.5",
       u"2",
       {u"08", u"0108", u"40200000", kCubicPerHour, u"4"}},
      // A changed scale value keeps the unit the device has.
      {"AIBasicScaleChanged",
       u"Analog Input 2",
       0,
       300,
       AIBasic(kBar),
       u"cmbAIUnitOutScale",
       u"bar",
       129,
       u"50",
       u"2",
       {u"08", u"0108", u"3F800000", u"4248000000000000047100", u"2"}},
      {"AIAlarmInBar",
       u"Analog Input 1",
       1,
       400,
       {{u"AIUpperLimAlarm", u"3F800000"},
        {u"AIUpperLimWarning", u"3F800000"},
        {u"AILowerLimAlarm", u"3F800000"},
        {u"AILowerLimWarning", u"3F800000"},
        {u"AILimHysteresis", u"3F800000"},
        {u"AIUnit", kBar},
        {u"AICurrAlarm", u"0000000000000000"}},
       u"cmbAIUnitAlarm",
       u"bar",
       120,
       u"2.5",
       u"3",
       {u"40200000", u"3F800000", u"3F800000", u"3F800000", u"3F800000", u"1"}},
      {"AIFailSafeInBar",
       u"Analog Input 1",
       2,
       500,
       {{u"AIUnit", kBar}, {u"AIFailSafeType", u"01"}, {u"AIFailSafeValue", u"3F800000"}},
       u"cmbAIFailSafeUnit",
       u"bar",
       30,
       u"2.5",
       u"4",
       {u"01", u"40200000", u"1"}},
      {"AOPVScaleInCelsius",
       u"Analog Output 1",
       0,
       800,
       {{u"PVScale", kCelsius}, {u"OutScale", kVolt}},
       u"cmbUnitPVScale",
       u"°C",
       37,
       u"50",
       u"8",
       {u"424800000000000003E9", kVolt, u"11"}},
      {"AOOutScaleInVolt",
       u"Analog Output 2",
       0,
       800,
       {{u"PVScale", kCelsius}, {u"OutScale", kVolt}},
       u"cmbUnitOutScale",
       u"V",
       18,
       u"10",
       u"8",
       {kCelsius, u"412000004080000004D8", u"12"}},
  };
}

class DeviceUnit : public ControlTest, public ::testing::WithParamInterface<UnitCase> {};

// The reply has to arrive before the typing, since the write combines what was loaded with the one
// edited field. A unit lost on loading would show up twice, as a wrong list text and, where the
// request carries the scale, as a wrong attribute.
TEST_P(DeviceUnit, IsShownAndWrittenBackWhenAnotherFieldChanges) {
  const UnitCase& c = GetParam();
  GoOnline();
  ClickNode(c.node);
  // Tab 0 is already in front after the click on the node.
  if (c.tab) SelectTab(c.answer >= 800 ? u"SSTabAO" : u"SSTabAI", c.tab);
  Answer(c.answer, Reply(c.reply));
  EXPECT_EQ(control->Combo(c.unitList).Text(), c.unit);
  EXPECT_EQ(control->Combo(c.unitList).BackColor(), krg60ui::kLoadedColour);
  ASSERT_TRUE(control->Txt(c.editedBox).Type(c.typed));
  control->WriteButton().Click();
  // Checked first, because without a write the last request would still be the page's read. The
  // status text is printed as it may tell why nothing was sent.
  ASSERT_EQ(LastRequest().kind, u"write") << Narrow(control->StatusBar().PanelText(4));
  EXPECT_EQ(LastRequest().code, c.code);
  // All 36 attributes are compared, so a value that slips into an unused place fails too.
  for (std::size_t i = 0; i < 36; ++i)
    EXPECT_EQ(Attribute(LastRequest(), static_cast<int>(i) + 1),
              i < c.request.size() ? c.request[i] : u"None")
        << i + 1;
}

INSTANTIATE_TEST_SUITE_P(AIAndAOTabs, DeviceUnit, ::testing::ValuesIn(UnitCases()),
                         [](const auto& info) { return info.param.name; });

// Input 2 gets no answer here, so bar must leave the list when the node is clicked, not when the
// next data arrives.
TEST_F(ControlTest, AUnitAddedForOneBlockIsNotOfferedForTheNext) {
  GoOnline();
  ClickNode(u"Analog Input 1");
  Answer(300, Reply(AIBasic(kBar)));
  ASSERT_EQ(control->Combo(u"cmbAIUnitOutScale").Text(), u"bar");
  ClickNode(u"Analog Input 2");
  EXPECT_EQ(control->Combo(u"cmbAIUnitOutScale").FindExact(u"bar"), ui::ComboBox::kNone);
}

// One value of the offline data set the page's lists do not offer as it is.
struct OddValueCase {
  std::string name;
  // The tag whose default is replaced, and the value put in its place.
  std::u16string tag, value;
  bool savedAsRead;  // a unit is kept; a value that is no code at all cannot be saved
};

void PrintTo(const OddValueCase& c, std::ostream* out) {
  *out << c.name;
}

class OffLineOddValue : public ControlTest, public ::testing::WithParamInterface<OddValueCase> {};

// Loads the default data set with one value replaced, checks that the fields around it still show
// theirs, then saves. This catches a load that stops at the odd value and leaves the later fields
// empty.
TEST_P(OffLineOddValue, HidesNoOtherValue) {
  const OddValueCase& c = GetParam();
  // The state comes first because the Transducer node opens a different page online than offline.
  Answer(0, kOffline);
  ClickNode(u"Transducer");
  TagValues values = DefaultOffLineDataSet();
  // The changed set is both the reply and, further down, the expected content of the save.
  for (auto& [tag, value] : values) {
    if (tag == c.tag) value = c.value;
  }
  Answer(9100, Reply(values));
  for (int i = 0; i < 8; ++i) {
    const std::u16string member = u"(" + com::FormatDecimal(i) + u")";
    // Members count from 0 and tags from 1, so member (0) shows SensorTypeTrd1. The replaced
    // sensor type is left out, as ZZ has no text to expect.
    if (c.tag != u"SensorTypeTrd" + com::FormatDecimal(i + 1)) {
      EXPECT_EQ(control->Combo(u"cmbOffLineSensorType" + member).Text(), u"Pt 100 IEC") << i;
    }
    EXPECT_EQ(control->Combo(u"cmbOffLineSensorConnection" + member).Text(), u"Two wires") << i;
    EXPECT_EQ(control->Combo(u"cmbOffLineRJType" + member).Text(), u"Disabled") << i;
  }
  // The first two boxes belong to inputs 1 and 8, the two TRD boxes to inputs 9 and 10.
  const std::u16string units[] = {control->Combo(u"cmbOffLineUnitOutput(0)").Text(),
                                  control->Combo(u"cmbOffLineUnitOutput(7)").Text(),
                                  control->Combo(u"cmbOffLineUnitOutputTRD(0)").Text(),
                                  control->Combo(u"cmbOffLineUnitOutputTRD(1)").Text()};
  // The unit follows the record and not the kind of input: 04BB in the scale of input 1 shows mA,
  // though the default there is °C.
  EXPECT_EQ(units[0], c.tag == u"ScaleOutTrd1" ? u"mA" : u"°C");
  EXPECT_EQ(units[1], u"°C");
  EXPECT_EQ(units[2], c.tag == u"ScaleOutTrd9" ? u"%" : u"mA");
  EXPECT_EQ(units[3], u"mA");
  EXPECT_EQ(control->Combo(u"cmbOffLineMeasuredType(1)").Text(), u"Current");

  control->SaveButton().Click();
  if (!c.savedAsRead) {
    // The last request is still the read, so the click on Save sent no 92.
    EXPECT_EQ(LastRequest().code, u"91");
    return;
  }
  ASSERT_EQ(LastRequest().code, u"92") << Narrow(control->StatusBar().PanelText(4));
  // The attributes follow the order of the data set, and the odd unit has to come back digit for
  // digit.
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(Attribute(LastRequest(), static_cast<int>(i) + 1), values[i].second) << i + 1;
}

// Both unit cases are full scale records: 20, 4 with 04BB for mA, and 100, 0 with 053E (1342) for
// %.
INSTANTIATE_TEST_SUITE_P(
    OffLinePage, OffLineOddValue,
    ::testing::Values(OddValueCase{"Input1InMilliampere", u"ScaleOutTrd1", u"41A000004080000004BB00", true},
                      OddValueCase{"Input9InPercent", u"ScaleOutTrd9", u"42C8000000000000053E00", true},
                      OddValueCase{"Input1SensorTypeNoHex", u"SensorTypeTrd1", u"ZZ", false}),
    [](const auto& info) { return info.param.name; });

// The sensor type of inputs 1..8, as the online tab and the offline page name it.
struct SensorTypeCase {
  // Two hex digits, as the device sends them and as the save has to return them.
  const char16_t* code;
  const char16_t* text;
  bool offeredOffLine;  // the offline list offers the sensors, not a current input
};

// Runs the same codes through both pages, first online, then offline. Current has a name online
// but no entry in the offline list, and 70 has a text in neither.
TEST_F(ControlTest, OnlineTabAndOfflinePageNameASensorTypeAlike) {
  const SensorTypeCase cases[] = {{u"66", u"Pt 100 IEC", true}, {u"85", u"T/C Type K IEC", true},
                                  {u"F0", u"Ohm 400", true},    {u"8C", u"T/C Type L GOST", true},
                                  {u"01", u"Current", false},   {u"70", u"", false}};
  GoOnline();
  ClickNode(u"Transducer");
  for (const SensorTypeCase& c : cases) {
    SelectTab(u"SSTabTRD", 0);
    Answer(1500, Reply({{u"SensorType", c.code}, {u"OutputScale", u"44548000C348000003E900"}}));
    EXPECT_EQ(control->Txt(59).Text(), c.text) << Narrow(c.code);
  }

  Answer(0, kOffline);
  // The node is clicked again after the change of state, so that the offline page is the one that
  // takes the answers.
  ClickNode(u"Transducer");
  ui::ComboBox& offLine = control->Combo(u"cmbOffLineSensorType(0)");
  for (const SensorTypeCase& c : cases) {
    TagValues values = DefaultOffLineDataSet();
    // The first value of the set is SensorTypeTrd1, which belongs to member (0) and is Attribute 1
    // of the save.
    values[0].second = c.code;
    // Cleared so that the text checked below comes from this answer and not from the case before.
    offLine.SetCurSel(ui::ComboBox::kNone);
    Answer(9100, Reply(values));
    EXPECT_EQ(offLine.Text(), c.offeredOffLine ? c.text : u"") << Narrow(c.code);
    // Saving is checked only for codes the list can show.
    if (!c.offeredOffLine) continue;
    control->SaveButton().Click();
    ASSERT_EQ(LastRequest().code, u"92");
    // The code also tells this save from the one before, which was a 92 as well.
    EXPECT_EQ(Attribute(LastRequest(), 1), c.code);
  }
}

}  // namespace
}  // namespace krg60ui_test
