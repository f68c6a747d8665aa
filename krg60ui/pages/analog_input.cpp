// The analog input page frmAI: five tabs of one of the ten AI blocks (answers 300..700, write
// codes 2..6). The block number travels in the attribute after the tab's values.
#include "com/text.h"
#include "krg60ui/codecs/enumeration.h"
#include "krg60ui/codecs/fields.h"
#include "krg60ui/codecs/float_ieee.h"
#include "krg60ui/codecs/hex_text.h"
#include "krg60ui/codecs/status.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

// Creates, empties, fills and encodes the fields of an analog input block. BuildAnalogInputs has
// to run first, because the other functions look the fields up by name or number. PrepareAI then
// fills a tab's lists and clears what an earlier reply left, and ShowAI puts a new reply into the
// fields, keeping the device's hex with the values that can be written. EncodeAI goes the other
// way: a field the user left alone gives back its kept bytes, a changed one is converted from its
// text, and the block number closes the request.
constexpr std::initializer_list<const char16_t*> kModes = {u"Auto", u"Man", u"Rcas", u"Out of Service"};
// PA unit codes 1001, 1002, 1003, 1000, 1243, 1281, 1211, 1240, 1342.
constexpr std::initializer_list<const char16_t*> kUnits = {u"°C",  u"°F", u"°R", u"K", u"mV",
                                                           u"Ohm", u"mA", u"V",  u"%"};
constexpr std::initializer_list<const char16_t*> kChannels = {u"Disconnected", u"PV", u"Sec. Value 1",
                                                              u"Sec. Value 2"};

// A mask of the alarm word and the row shown while it is set. `bit` holds the mask itself, not a
// bit position, because FillAlarmList tests it with &.
struct AlarmLine {
  std::int32_t bit;
  const char16_t* text;
};
// Rows appear in table order, and several can apply at once: 2560 is 512 + 2048 and gives the
// upper limit alarm followed by the lower limit alarm.
constexpr AlarmLine kAlarmLines[] = {{512, u"Upper Limit Alarm "},
                                     {1024, u"Upper Limit Warning "},
                                     {2048, u"Lower Limit Alarm "},
                                     {4096, u"Lower Limit Warning "},
                                     {32768, u"Parameter Modification "}};

// kLimitBoxes, kLimitTags and kLimitLabels run in parallel: index 0 ties box 120 to the reply tag
// AIUpperLimAlarm and to its label. ShowAI and EncodeAI walk them with one index, which is also
// the attribute position in the alarm write, so an entry moved in one table has to move in all
// three.
constexpr int kLimitBoxes[] = {120, 121, 122, 123, 124};
constexpr const char16_t* kLimitTags[] = {u"AIUpperLimAlarm", u"AIUpperLimWarning", u"AILowerLimAlarm",
                                          u"AILowerLimWarning", u"AILimHysteresis"};
constexpr const char16_t* kLimitLabels[] = {u"Upper Limit Alarm", u"Upper Limit Warning",
                                            u"Lower Limit Alarm", u"Lower Limit Warning",
                                            u"Limit Hysteresis"};

// Replaces the rows with the texts of the bits set in `current`. Zero gives the single row "No
// Alarm"; a word whose set bits are all outside kAlarmLines, such as 1, leaves the list empty.
void FillAlarmList(std::int32_t current, ui::ListView& list) {
  list.DeleteAllItems();
  if (current == 0) list.InsertItem(list.RowCount(), u"No Alarm");
  for (const AlarmLine& line : kAlarmLines)
    if (current & line.bit) list.InsertItem(list.RowCount(), line.text);
}

// Decodes four words because HexToFourWords delivers that many, and drops the last three. The
// alarm bits of kAlarmLines are tested in the first.
std::int32_t FirstWord(const std::u16string& value) {
  std::int32_t words[4] = {};
  mFunctions::HexToFourWords(value, words[0], words[1], words[2], words[3]);
  return words[0];
}

// A float value into its box, kept with its bytes.
void ShowFloat(UserCntrl& control, ui::Edit& box, const std::u16string& value) {
  // The box shows formatted text, while Keep stores the hex it came from. An unedited value can
  // thus go back to the device bit for bit, without a detour through its decimal text.
  box.SetText(mFunctions::FloatText(value));
  Keep(control, box, value);
  Loaded(box);
}

// A coded value selected in its list, kept with its bytes.
void ShowChoice(UserCntrl& control, ui::ComboBox& list, const std::u16string& text,
                const std::u16string& value) {
  Select(list, text);
  Keep(control, list, value);
  Loaded(list);
}

// The output scale into its boxes, its unit into `unitList` and the unit labels of the tabs
// "Simulate" and "Mode Block"; the three fields then show the device's values.
void ShowOutputScale(UserCntrl& control, const std::u16string& value, const char16_t* unitList) {
  // Boxes 129 and 130 are fixed, so the alarm tab's answer rewrites the scale limits on the basic
  // tab too. `unitList` alone decides which tab's unit list is set.
  ui::ComboBox& units = control.Combo(unitList);
  ShowScaleRecord(control, value, control.Txt(129), control.Txt(130), units);
  // The labels copy the text now selected in the list, so ShowScaleRecord has to have set the unit
  // before this line.
  control.Caption(u"lbArray(201)").SetText(units.Text());
  control.Caption(u"lbArray(162)").SetText(units.Text());
  Loaded(control.Txt(129));
  Loaded(control.Txt(130));
  Loaded(units);
}

// A float-and-status record into its box and status list.
void ShowFloatStatus(UserCntrl& control, const std::u16string& value, ui::Edit& box, ui::ComboBox& status) {
  std::int32_t code = 0;
  mFunctions::DisplayFloatStatus(value, box, code);
  // Eight hex digits of float are followed by two of status. For "4120000080" the box keeps
  // "41200000", which is 10.0, and the status list keeps "80". They are kept apart because the
  // user can change one without the other, and EncodeAI joins them again in the same order.
  Keep(control, box, Digits(value, 0, 8));
  Select(status, mStatusProfibus::StatusToText(code));
  Keep(control, status, Digits(value, 8, 2));
  Loaded(box);
  Loaded(status);
}

// Clearing the text is not enough: Forget also drops the kept bytes, so that hex from an earlier
// reply does not outlast the text it belonged to.
void Empty(UserCntrl& control, ui::Widget& field) {
  field.SetText({});
  Forget(control, field);
}

// Selects the first of the three bytes in AIActual; the permitted and normal modes are decoded but
// not shown. Nothing is kept, because EncodeAI takes the mode from the target lists and does not
// write the actual one.
void ShowActualMode(const Reply& reply, ui::ComboBox& list) {
  std::int32_t actual = 0, permitted = 0, normal = 0;
  mFunctions::HexToThreeBytes(reply.Value(u"AIActual"), actual, permitted, normal);
  Select(list, mEnumeration::ActualModeToText(actual));
}

}  // namespace

// Page positions 0 to 4 are the tab numbers that PrepareAI and ShowAI switch on, so reordering
// pages means changing those cases as well.
void BuildAnalogInputs(UserCntrl& control) {
  ui::TabControl& tabs = control.Tabs(u"SSTabAI");
  ui::Panel& basic = tabs.Page(0);
  control.AddCombo(basic, u"cmbAITarget", true);
  control.AddCombo(basic, u"cmbAIActual", false, false);
  control.AddTxt(basic, 129);
  control.AddTxt(basic, 130);
  control.AddCombo(basic, u"cmbAIUnitOutScale", true);
  control.AddCombo(basic, u"cmbChannel", true);
  control.AddTxt(basic, 29);
  ui::Panel& alarms = tabs.Page(1);
  for (int box : kLimitBoxes) control.AddTxt(alarms, box);
  control.AddCombo(alarms, u"cmbAIUnitAlarm", false, false);
  control.AddList(alarms, u"ListAIAlarm");
  ui::Panel& failSafe = tabs.Page(2);
  control.AddCombo(failSafe, u"cmbAI1FailSafeType", true);
  control.AddTxt(failSafe, 30);
  control.AddCombo(failSafe, u"cmbAIFailSafeUnit", true, false);
  ui::Panel& simulate = tabs.Page(3);
  control.AddCombo(simulate, u"cmbSimulateEnable", true);
  control.AddTxt(simulate, 172);
  // ShowOutputScale writes this label and lbArray(162) while it shows tab 0 or 1, so the pages of
  // tabs 3 and 4 have to exist before the first of those answers is shown.
  control.AddCaption(simulate, u"lbArray(201)");
  control.AddCombo(simulate, u"cmbAIStatusSim", true);
  ui::Panel& modeBlock = tabs.Page(4);
  control.AddCombo(modeBlock, u"cmbAITargetMode", true);
  control.AddCombo(modeBlock, u"cmbAIActualMode", false, false);
  control.AddTxt(modeBlock, 125);
  control.AddCaption(modeBlock, u"lbArray(162)");
  control.AddCombo(modeBlock, u"cmbStatusAIModeBlock", true);
  control.AddList(modeBlock, u"ListAICurrentStateAlarm");
}

// Touches the given tab and no other; a number outside 0 to 4 changes nothing. The lists have to
// be filled before ShowAI selects a text in them.
void PrepareAI(UserCntrl& control, int tab) {
  switch (tab) {
    case 0:
      for (const char16_t* list : {u"cmbAITarget", u"cmbAIActual"}) Fill(control.Combo(list), kModes);
      Fill(control.Combo(u"cmbAIUnitOutScale"), kUnits);
      // The unit is written as part of the output scale record, so its kept bytes are dropped
      // together with those of boxes 129 and 130 below.
      Forget(control, control.Combo(u"cmbAIUnitOutScale"));
      Fill(control.Combo(u"cmbChannel"), kChannels);
      for (int box : {29, 129, 130}) Empty(control, control.Txt(box));
      break;
    case 1:
      Fill(control.Combo(u"cmbAIUnitAlarm"), kUnits);
      control.List(u"ListAIAlarm").DeleteAllItems();
      for (int box : kLimitBoxes) Empty(control, control.Txt(box));
      break;
    case 2:
      Fill(control.Combo(u"cmbAI1FailSafeType"), {u"FSafe_Value", u"Last Usable Value", u"Use Wrong Value"});
      Fill(control.Combo(u"cmbAIFailSafeUnit"), kUnits);
      Empty(control, control.Txt(30));
      break;
    case 3:
      Fill(control.Combo(u"cmbSimulateEnable"), {u"Disable", u"Active"});
      mStatusProfibus::FillStatusList(control.Combo(u"cmbAIStatusSim"));
      // The unit in this label comes from ShowOutputScale, which runs for the answers of tabs 0
      // and 1, not from the simulation answer of this tab.
      control.Caption(u"lbArray(201)").SetText({});
      Empty(control, control.Txt(172));
      break;
    case 4:
      for (const char16_t* list : {u"cmbAITargetMode", u"cmbAIActualMode"}) Fill(control.Combo(list), kModes);
      mStatusProfibus::FillStatusList(control.Combo(u"cmbStatusAIModeBlock"));
      control.List(u"ListAICurrentStateAlarm").DeleteAllItems();
      control.Caption(u"lbArray(162)").SetText({});
      Empty(control, control.Txt(125));
      break;
  }
}

// Shows one tab's answer. Each case reads the tags of its own answer; a tab number outside 0 to 4
// leaves the page as it is.
void ShowAI(UserCntrl& control, int tab, const Reply& reply) {
  switch (tab) {
    case 0: {
      const std::u16string target = reply.Value(u"AITarget");
      ShowChoice(control, control.Combo(u"cmbAITarget"),
                 mEnumeration::TargetModeToText(reply.Number(u"AITarget")), target);
      ShowActualMode(reply, control.Combo(u"cmbAIActual"));
      const std::int32_t channel = reply.Number(u"AIChannel");
      ShowChoice(control, control.Combo(u"cmbChannel"), mEnumeration::AIChannelToText(channel),
                 reply.Value(u"AIChannel"));
      // Remember the input, so that a write of this channel names it again.
      const int block = AnalogInputNumber(control.pageName);
      // The high byte of the channel is the input number. With block 3 and channel 0x0201 (513),
      // 513 >> 8 is 2 and goes into aiChannelInput[2]. A zero high byte leaves the remembered
      // input alone, and block 0 is skipped because it would index before the array.
      if (block && channel >> 8) control.aiChannelInput[block - 1] = channel >> 8;
      ShowFloat(control, control.Txt(29), reply.Value(u"AIDamping"));
      ShowOutputScale(control, reply.Value(u"AIScaleOutput"), u"cmbAIUnitOutScale");
      break;
    }
    case 1: {
      for (std::size_t i = 0; i < 5; ++i)
        ShowFloat(control, control.Txt(kLimitBoxes[i]), reply.Value(kLimitTags[i]));
      // AIUnit holds a whole scale record, not just a unit, which is why the same helper serves it
      // as AIScaleOutput on tab 0.
      ShowOutputScale(control, reply.Value(u"AIUnit"), u"cmbAIUnitAlarm");
      FillAlarmList(FirstWord(reply.Value(u"AICurrAlarm")), control.List(u"ListAIAlarm"));
      break;
    }
    case 2: {
      // The fail-safe tab shows only the unit of the output scale.
      ui::ComboBox& unit = control.Combo(u"cmbAIFailSafeUnit");
      // The unit code is the four hex digits after the first sixteen of the scale record. "053E"
      // is 1342, the code listed above for "%".
      const std::u16string digits = Digits(reply.Value(u"AIUnit"), 16, 4);
      // A record too short to hold four digits at that place, or digits that do not parse, give -1
      // in place of a unit code.
      const auto code = digits.size() == 4 ? ParseHexNumber(digits) : std::nullopt;
      ShowUnit(unit, code ? static_cast<std::int32_t>(*code) : -1);
      Loaded(unit);
      const std::u16string type = reply.Value(u"AIFailSafeType");
      ShowChoice(control, control.Combo(u"cmbAI1FailSafeType"),
                 mEnumeration::AIFailSafeTypeToText(reply.Number(u"AIFailSafeType")), type);
      ShowFloat(control, control.Txt(30), reply.Value(u"AIFailSafeValue"));
      break;
    }
    case 3: {
      std::int32_t status = 0, enable = 0;
      double value = 0;
      const std::u16string record = reply.Value(u"AISimulate");
      // The record is status (2 digits), value (8) and enable (2), so "804120000001" splits into
      // "80", "41200000" and "01". `value` is filled because the decoder returns it; the box takes
      // its text straight from the eight digits, the same ones that are kept.
      mFunctions::HexToSimulation(record, status, value, enable);
      ShowChoice(control, control.Combo(u"cmbSimulateEnable"), mEnumeration::SimulateToText(enable),
                 Digits(record, 10, 2));
      control.Txt(172).SetText(mFunctions::FloatText(Digits(record, 2, 8)));
      Keep(control, control.Txt(172), Digits(record, 2, 8));
      ShowChoice(control, control.Combo(u"cmbAIStatusSim"), mStatusProfibus::StatusToText(status),
                 Digits(record, 0, 2));
      Loaded(control.Txt(172));
      break;
    }
    case 4: {
      // Tab 0 and this tab show the same tag AITarget in two different lists, and EncodeAI reads
      // the list of the tab being written.
      ShowChoice(control, control.Combo(u"cmbAITargetMode"),
                 mEnumeration::TargetModeToText(reply.Number(u"AITarget")), reply.Value(u"AITarget"));
      ShowActualMode(reply, control.Combo(u"cmbAIActualMode"));
      ShowFloatStatus(control, reply.Value(u"AIOutput"), control.Txt(125),
                      control.Combo(u"cmbStatusAIModeBlock"));
      // AIAlarm is read with the same bit table as AICurrAlarm on the alarm tab, but fills its own
      // list.
      FillAlarmList(FirstWord(reply.Value(u"AIAlarm")), control.List(u"ListAICurrentStateAlarm"));
      break;
    }
  }
}

// Chooses the request by the tab's caption, not its number, so the texts compared here have to
// match the captions exactly. `block` has to be 1 to 10, since it indexes aiChannelInput at block
// - 1. A caption that matches none of the five gives no request.
std::optional<WriteRequest> EncodeAI(UserCntrl& control, int block) {
  const std::u16string instance = com::FormatDecimal(block);
  const auto mode = [&control](const char16_t* list) {
    return Choice(control, control.Combo(list), mEnumeration::ModeToHex, u"Target Mode");
  };
  const auto status = [&control](const char16_t* list) {
    return Choice(control, control.Combo(list), mStatusProfibus::StatusToHex, u"Status");
  };
  if (control.tabName == u"AI Basic Settings") {
    // A channel the device reports disconnected connects to the block's own transducer input.
    const int known = control.aiChannelInput[block - 1];
    // For block 4 with nothing remembered the input is "4"; if ShowAI last saw input 2 there, it
    // is "2".
    const std::u16string input = com::FormatDecimal(known ? known : block);
    ui::ComboBox& channels = control.Combo(u"cmbChannel");
    const auto kept = Kept(control, channels, u"Channel");
    // Choice is not used for the channel, because the conversion needs the input number as a
    // second argument. The steps are therefore spelled out: kept bytes go back unchanged,
    // otherwise the new hex is converted and then noted.
    const std::u16string channelHex =
        kept ? *kept : Required(mFunctions::AIChannelToHex(channels.Text(), input), u"Channel");
    if (!kept) NoteWritten(control, channels, u"Channel", channelHex);
    return Request(2, {mode(u"cmbAITarget"), channelHex, Number(control, control.Txt(29), u"Damping"),
                       ScaleRecord(control, control.Txt(129), control.Txt(130),
                                   control.Combo(u"cmbAIUnitOutScale"), u"Output Scale"),
                       instance});
  }
  if (control.tabName == u"AI Alarm/Warning") {
    WriteRequest request = Request(3, {});
    // The five limits take attributes 0 to 4 in table order, which leaves index 5 for the block
    // number.
    for (std::size_t i = 0; i < 5; ++i)
      request.attributes[i] = Number(control, control.Txt(kLimitBoxes[i]), kLimitLabels[i]);
    request.attributes[5] = instance;
    return request;
  }
  // The unit shown on this tab is not part of the request; it belongs to the output scale, which
  // the basic tab writes.
  if (control.tabName == u"AI Fail Safe")
    return Request(4, {Choice(control, control.Combo(u"cmbAI1FailSafeType"), mFunctions::AIFailSafeTypeToHex,
                              u"Fail Safe Type"),
                       Number(control, control.Txt(30), u"Fail Safe Value"), instance});
  // Status, value and enable are joined in the order in which ShowAI cut the record apart.
  if (control.tabName == u"AI Simulate")
    return Request(5,
                   {Record({status(u"cmbAIStatusSim"), Number(control, control.Txt(172), u"Simulation Value"),
                            Choice(control, control.Combo(u"cmbSimulateEnable"), mFunctions::SimulateToHex,
                                   u"Simulation")},
                           u"Simulation"),
                    instance});
  if (control.tabName == u"AI Mode Block") {
    ui::Edit& output = control.Txt(125);
    // In manual mode an output the user sets is a simulated value.
    const bool manualValue =
        control.Combo(u"cmbAITargetMode").Text() == u"Man" && !Kept(control, output, u"Output");
    const std::u16string outputStatus = manualValue ? u"63" : status(u"cmbStatusAIModeBlock");
    return Request(6, {Record({Number(control, output, u"Output"), outputStatus}, u"Output"),
                       mode(u"cmbAITargetMode"), instance});
  }
  return std::nullopt;
}

}  // namespace krg60ui::pages
