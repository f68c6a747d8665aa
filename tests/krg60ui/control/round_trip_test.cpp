// Every tab that writes: an answer of the device is shown as the page shows it, and Write without a
// change sends exactly the bytes the device answered. The answers carry what the pages show with
// loss: units and status bytes whose text another code shares (1212 "mA" beside 1211, 0x5D beside
// 0x5C), decimal points the pages do not show, values with more digits than shown, and values the
// DTM could not read (empty).
#include "com/text.h"
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

using Pairs = TagValues;

// One row of the table both tests run: how to reach a tab, the device's answer, the texts it must
// produce and the write it must lead to. Keeping reply and request side by side shows which
// replied values go back and in what order, which is not always the reply's order.
struct TabCase {
  std::string name;
  std::u16string node;
  // Clicked in the order given, so an outer strip must come before one it holds: SSTabAO 1, then
  // SSTabAOModeBlock 1. The numbers count from 0, and an empty list stays on the tab the node
  // opens with.
  std::vector<std::pair<std::u16string, int>> tabs;  // tab clicks after the node
  long answer;
  // Hex digits as the device sends them; an empty value stands for one the DTM could not read.
  Pairs reply;  // tag, value
  // Only the fields worth checking need a row here; a replied value without one, such as
  // LCDElement, is still checked through the request.
  Pairs shows;  // field ("txt N" or a list's name), text
  std::u16string code;
  // Position 0 here is attribute 1 of the write. A "None" inside the list marks a value the reply
  // held empty, as AILowerLimAlarm does.
  std::vector<std::u16string> request;  // the first attributes; "None" after them
};

// GoogleTest finds this by the namespace of TabCase, so it has to stay beside the type; without it
// a failure would print the row as raw bytes.
void PrintTo(const TabCase& c, std::ostream* out) {
  *out << c.name;
}

// The pages show this as 12.346, and encoding that text again would give other bytes. Getting
// 414587FD back therefore proves that the write did not go through the shown text.
constexpr char16_t kValue[] = u"414587FD";                    // 12.3457
// Eleven bytes: two floats of four bytes, the unit in two (04BC is 1212) and the decimal point in
// one.
constexpr char16_t kScale[] = u"41A000004080000004BC02";      // 20, 4, unit 1212 "mA", decimal point 2
constexpr char16_t kOutputScale[] = u"41A000004080000004BC";  // 20, 4, unit 1212 "mA"
constexpr char16_t kFloatStatus[] = u"414587FD5D";            // status 0x5D shares its text with 0x5C
// The status byte comes first here and the float after it, the reverse of kFloatStatus; the last
// byte, 01, is what the enable list shows as "Active".
constexpr char16_t kSimulation[] = u"5D414587FD01";
// "TAG-1" and 27 blanks: the tag as a device pads it to its 32 bytes.
const std::u16string kTag = [] {
  // Five characters make 10 hex digits and 27 blanks add 54, so the result has the 64 digits of 32
  // bytes. The Identification row expects the blanks in the box as well, so they are not trimmed
  // for display.
  std::u16string tag = u"5441472D31";
  for (int i = 0; i < 27; ++i) tag += u"20";
  return tag;
}();

// Lets a row name boxes and lists in one column: "txt 53" reads box 53, any other name is looked
// up as a list.
std::u16string Shown(krg60ui::UserCntrl& control, const std::u16string& field) {
  // Searching backwards from position 0 can only match at the start, so this is a prefix test; the
  // number begins after its four characters.
  if (field.rfind(u"txt ", 0) == 0)
    return control.Txt(static_cast<int>(com::ParseDecimalLenient(field.substr(4)))).Text();
  return control.Combo(field).Text();
}

// Builds 37 rows: 14 written out, ten transducer inputs, ten monitors and three factory tabs. The
// names become parts of test names, so each must be unique and hold only letters, digits or
// underscores.
std::vector<TabCase> Cases() {
  // In the analog rows the last attribute is not from the reply but follows the node: Analog Input
  // 3 gives "3", Analog Output 1 gives "11" and Analog Output 2 gives "12". Values that are only
  // displayed, such as AIActual, do not appear in the request.
  std::vector<TabCase> cases = {
      {"Identification",
       u"Device Identification",
       {},
       100,
       {{u"PHYTag", kTag},
        {u"PHYManufacturer", u"4E3A"},
        {u"TRDOrderingCode", u"4B"},
        {u"PHYFirmware", u"31"},
        {u"PHYHardware", u"41"},
        {u"PHYDevSerialNumber", u"31"},
        {u"TRDMainBoardSN", u"00000001"},
        {u"PHYGSDIdentNumSelector", u"01"},
        {u"PHYWriteProtection", u"0999"},
        {u"PHYDeviceID", u"4B"}},
       {{u"txt 53", u"TAG-1" + std::u16string(27, u' ')}},
       u"1",
       {kTag}},
      {"AIBasicSettings",
       u"Analog Input 3",
       {},
       300,
       {{u"AITarget", u"08"},
        {u"AIActual", u"08"},
        {u"AIChannel", u"030A"},
        {u"AIDamping", kValue},
        {u"AIScaleOutput", kScale}},
       {{u"cmbAITarget", u"Auto"},
        {u"cmbChannel", u"Sec. Value 1"},
        {u"txt 29", u"12.346"},
        {u"txt 129", u"20.00"},
        {u"txt 130", u"4.00"},
        {u"cmbAIUnitOutScale", u"mA"}},
       u"2",
       {u"08", u"030A", kValue, kScale, u"3"}},
      {"AIAlarmWarning",
       u"Analog Input 4",
       {{u"SSTabAI", 1}},
       400,
       {{u"AIUpperLimAlarm", kValue},
        {u"AIUpperLimWarning", u"7F7FC99E"},
        {u"AILowerLimAlarm", u""},
        {u"AILowerLimWarning", u"C3480000"},
        {u"AILimHysteresis", u"3E800000"},
        {u"AIUnit", kScale},
        {u"AICurrAlarm", u"0000000000000000"}},
       {{u"txt 120", u"12.346"},
        {u"txt 121", u"339999995214435971560550058313423781888.000"},
        {u"txt 122", u""},
        {u"txt 123", u"-200.000"},
        {u"cmbAIUnitAlarm", u"mA"}},
       u"3",
       {kValue, u"7F7FC99E", u"None", u"C3480000", u"3E800000", u"4"}},
      {"AIFailSafe",
       u"Analog Input 5",
       {{u"SSTabAI", 2}},
       500,
       {{u"AIUnit", kScale}, {u"AIFailSafeType", u"01"}, {u"AIFailSafeValue", kValue}},
       {{u"cmbAI1FailSafeType", u"Last Usable Value"}, {u"txt 30", u"12.346"}, {u"cmbAIFailSafeUnit", u"mA"}},
       u"4",
       {u"01", kValue, u"5"}},
      {"AISimulate",
       u"Analog Input 6",
       {{u"SSTabAI", 3}},
       600,
       {{u"AISimulate", kSimulation}},
       {{u"cmbSimulateEnable", u"Active"},
        {u"txt 172", u"12.346"},
        {u"cmbAIStatusSim", u"Uncertain & Config. Error"}},
       u"5",
       {kSimulation, u"6"}},
      {"AIModeBlock",
       u"Analog Input 7",
       {{u"SSTabAI", 4}},
       700,
       {{u"AITarget", u"10"}, {u"AIActual", u"10"}, {u"AIOutput", kFloatStatus}, {u"AIAlarm", u"0000"}},
       {{u"cmbAITargetMode", u"Man"},
        {u"cmbAIActualMode", u"Man"},
        {u"txt 125", u"12.346"},
        {u"cmbStatusAIModeBlock", u"Uncertain & Config. Error"}},
       u"6",
       {kFloatStatus, u"10", u"7"}},
      {"AOBasicSettings",
       u"Analog Output 1",
       {},
       800,
       // The output's scales are 10-byte records, without a decimal point.
       {{u"PVScale", u"42C8000000000000053E"}, {u"OutScale", kOutputScale}},
       {{u"txt 37", u"100.00"}, {u"cmbUnitPVScale", u"%"}, {u"txt 17", u"4.00"}, {u"cmbUnitOutScale", u"mA"}},
       u"8",
       {u"42C8000000000000053E", kOutputScale, u"11"}},
      {"AOModeBlockMan",
       u"Analog Output 2",
       {{u"SSTabAO", 1}},
       900,
       {{u"Target", u"10"}, {u"Actual", u"10"}, {u"OutputMan", kFloatStatus}},
       {{u"cmbTarget", u"Man"},
        {u"txt 20", u"12.346"},
        {u"cmbStatusOutputMan", u"Uncertain & Config. Error"}},
       u"9",
       {u"10", kFloatStatus, u"12"}},
      {"AOModeBlockSetpoint",
       u"Analog Output 1",
       {{u"SSTabAO", 1}, {u"SSTabAOModeBlock", 1}},
       1300,
       {{u"Target", u"08"}, {u"Actual", u"08"}, {u"SetpointOperator", kFloatStatus}},
       {{u"cmbTargetAOSP", u"Auto"},
        {u"cmbActualAOSP", u"Auto"},
        {u"txt 19", u"12.346"},
        {u"cmbStatusSetPointFromOperator", u"Uncertain & Config. Error"}},
       u"10",
       {u"08", kFloatStatus, u"11"}},
      {"AOModeBlockRemote",
       u"Analog Output 1",
       {{u"SSTabAO", 1}, {u"SSTabAOModeBlock", 2}},
       1400,
       {{u"Target", u"02"},
        {u"Actual", u"02"},
        {u"SetpointRemoteStation", kFloatStatus},
        {u"RcasOutToRemoteStation", u"3E80000080"}},
       {{u"cmbTargetAORemote", u"Rcas"},
        {u"cmbActualAORemote", u"Rcas"},
        {u"txt 21", u"12.346"},
        {u"txt 22", u"0.250"},
        {u"cmbStatusFromRcasOuttoRemote", u"Good (NC)"}},
       u"11",
       {u"02", u"11"}},
      {"AOFailSafe",
       u"Analog Output 2",
       {{u"SSTabAO", 2}},
       1000,
       {{u"FailSafeType", u"02"}, {u"FailSafeValue", kValue}, {u"FailSafeTime", u""}},
       {{u"cmbFailSafeType", u"Safe Position"}, {u"txt 23", u"12.346"}, {u"txt 24", u""}},
       u"12",
       {u"02", kValue, u"None", u"12"}},
      {"AOSimulate",
       u"Analog Output 2",
       {{u"SSTabAO", 4}},
       1200,
       {{u"AOSimulate", kSimulation}},
       {{u"cmbSimulateEnableAO", u"Active"},
        {u"txt 0", u"12.346"},
        {u"cmbAOStatusSim", u"Uncertain & Config. Error"}},
       u"13",
       {kSimulation, u"12"}},
      {"LCDSwitch",
       u"LCD Config",
       {{u"SSTabLCD", 10}},
       3900,
       {{u"LCDSwitch", u"0A"}},
       {{u"cmbLCDSwitch", u"10"}},
       u"28",
       {u"0A"}},
      {"LCDBargraph",
       u"LCD Config",
       {{u"SSTabLCD", 11}},
       4000,
       {{u"LCDBargraph", u"01"}},
       {{u"cmbLCDBargraph", u"True"}},
       u"29",
       {u"01"}},
  };
  // The transducer tabs: sensor inputs 1..8 in °C with a decimal point, inputs 9 and 10 in mA.
  static constexpr int kUpperBox[] = {1, 4, 6, 8, 10, 13, 15, 26, 31, 33};
  // Answer, write code and tab all follow from the input number: input 9 is answered as 2300,
  // written with code 22 and found on tab 8.
  for (int input = 1; input <= 10; ++input) {
    const std::u16string n = com::FormatDecimal(input);
    TabCase c{"Transducer" + std::to_string(input),
              u"Transducer",
              {},
              1400 + 100 * input,
              {},
              {{u"txt " + com::FormatDecimal(kUpperBox[input - 1]), input <= 8 ? u"850.00" : u"20.00"},
               {u"cmbUnitOutputTRD" + n, input <= 8 ? u"°C" : u"mA"}},
              com::FormatDecimal(13 + input),
              {}};
    // Input 1 is on the tab the node opens with, so it keeps an empty list and tests that path
    // without a tab click.
    if (input > 1) c.tabs = {{u"SSTabTRD", input - 1}};
    // 44548000 is 850, C3480000 is -200 and 03E9 is 1001, shown as °C. The last byte is 03
    // although the box shows two decimals, so a write that derived it from the text would not
    // match.
    const std::u16string scale = input <= 8 ? u"44548000C348000003E903" : kScale;
    // For these inputs the sensor type is part of the answer but not of the write, which carries
    // the scale alone.
    if (input <= 8) {
      c.reply = {{u"SensorType", u"66"}, {u"OutputScale", scale}};
      c.request = {scale};
    } else {
      // The answer holds the scale first, while the write below sends the measured type first; the
      // two orders must not be aligned.
      c.reply = {{u"OutputScale", scale}, {u"MeasuredType", u"01"}};
      c.shows.push_back({u"cmbMeasuredTypeTRD" + n, u"Current"});
      c.request = {u"01", scale};
    }
    cases.push_back(c);
  }
  // The ten monitors of the display, with a mnemonic shorter than its 16 bytes and decimal point 4.
  static constexpr long kMonitorAnswers[] = {3500, 3600, 3700, 3800, 4500, 4600, 4700, 4800, 4900, 5000};
  // The codes jump from 27 to 33 because 28 to 32 belong to the LCD switch, the bargraph and the
  // factory tabs; the answer numbers jump for the same reason. The three tables share one index,
  // so an entry added to one needs its partner in the others.
  static constexpr int kMonitorCodes[] = {24, 25, 26, 27, 33, 34, 35, 36, 37, 38};
  static constexpr int kMnemonicBoxes[] = {132, 127, 134, 109, 38, 41, 44, 57, 88, 91};
  // The index counts from 0 but the test names from 1: i = 4 is "Monitor5", with tab 4, lists
  // ending in "(4)", answer 4500, code 33 and mnemonic box 38.
  for (int i = 0; i < 10; ++i) {
    const std::u16string member = u"(" + com::FormatDecimal(i) + u")";
    // All six values return in the order of the reply. The mnemonic goes back as the four bytes
    // received, not filled up to 16, since nobody typed it.
    cases.push_back({"Monitor" + std::to_string(i + 1),
                     u"LCD Config",
                     {{u"SSTabLCD", i}},
                     kMonitorAnswers[i],
                     {{u"LCDFunctionBlock", u"07"},
                      {u"LCDRelIndex", u"000A"},
                      {u"LCDElement", u"FF"},
                      {u"LCDMnemonic", u"54454D50"},
                      {u"LCDDecPoint", u"04"},
                      {u"LCDAlphaNum", u"00"}},
                     {{u"cmbFunctionBlockMonit" + member, u"Analog Input 3"},
                      {u"cmbRelativeIndexMonit" + member, u"Output"},
                      {u"txt " + com::FormatDecimal(kMnemonicBoxes[i]), u"TEMP"},
                      {u"cmbDecimalPointMonit" + member, u"4"},
                      {u"cmbAlphaNumFieldMonit" + member, u"False"}},
                     com::FormatDecimal(kMonitorCodes[i]),
                     {u"07", u"000A", u"FF", u"54454D50", u"04", u"00"}});
  }
  // The factory tabs share one answer; each writes its own choice.
  const Pairs factory = {{u"BackupRestore", u"03"}, {u"GSDIdentNumber", u"01"}, {u"FactoryReset", u"0A98"}};
  // Only this tab's value may be in the write: the other two of the shared answer must not follow
  // it, as the attributes after the first are expected to be "None".
  cases.push_back({"FactoryBackupRestore",
                   u"Factory",
                   {},
                   4400,
                   factory,
                   {{u"CmbBackupRestore", u"Restore Trd Blk Default Data"}},
                   u"30",
                   {u"03"}});
  cases.push_back({"FactoryGSD",
                   u"Factory",
                   {{u"SSTabFactory", 1}},
                   4400,
                   factory,
                   {{u"CmbGSD", u"Manufacturer Specific"}},
                   u"31",
                   {u"01"}});
  // This choice is two bytes long where the other two factory values have one, so the width has to
  // survive the round trip too.
  cases.push_back({"FactoryReset",
                   u"Factory",
                   {{u"SSTabFactory", 2}},
                   4400,
                   factory,
                   {{u"cmbFactoryReset", u"Factory Reset Address"}},
                   u"32",
                   {u"0A98"}});
  return cases;
}

// ControlTest also serves tests without parameters, so the parameter comes from the second base
// instead of from TestWithParam.
class TabRoundTrip : public ControlTest, public ::testing::WithParamInterface<TabCase> {
 protected:
  // The page and its tab are opened before the answer arrives, as when a user waits for a read.
  // Nothing is typed here, which the write test relies on.
  void ShowAnswer() {
    const TabCase& c = GetParam();
    GoOnline();
    ClickNode(c.node);
    for (const auto& [tabs, tab] : c.tabs) SelectTab(tabs, tab);
    Answer(c.answer, Reply(c.reply));
  }
};

TEST_P(TabRoundTrip, AnswerIsShown) {
  ShowAnswer();
  // EXPECT rather than ASSERT, so one run reports every field that differs, each by its name.
  for (const auto& [field, text] : GetParam().shows) EXPECT_EQ(Shown(*control, field), text) << Narrow(field);
}

TEST_P(TabRoundTrip, WriteWithoutChangeSendsTheBytesRead) {
  const TabCase& c = GetParam();
  ShowAnswer();
  control->WriteButton().Click();
  // A refused write sends nothing, and the last request would then be an earlier one; stopping
  // here avoids misleading differences, and the status text gives the reason for the refusal.
  ASSERT_EQ(LastRequest().kind, u"write") << Narrow(control->StatusBar().PanelText(4));
  EXPECT_EQ(LastRequest().code, c.code);
  // Looks at attributes 1 to 36, beyond what a row lists, so a surplus value fails too. For
  // AIFailSafe, attributes 1 to 3 are 01, 414587FD and 5, and 4 to 36 must be "None".
  for (std::size_t i = 0; i < 36; ++i) {
    const std::u16string want = i < c.request.size() ? c.request[i] : u"None";
    EXPECT_EQ(Attribute(LastRequest(), static_cast<int>(i) + 1), want) << i + 1;
  }
}

// Runs both tests for each row and names them after it, as in
// EveryTab/TabRoundTrip.AnswerIsShown/Monitor5, so a failure points to its tab instead of to a row
// number.
INSTANTIATE_TEST_SUITE_P(EveryTab, TabRoundTrip, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace krg60ui_test
