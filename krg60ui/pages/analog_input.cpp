// The analog input page frmAI: five tabs of one of the ten AI blocks (answers 300..700, write
// codes 2..6). The block number travels in the attribute after the tab's values.
#include "com/text.h"
#include "krg60ui/codecs/enumeration.h"
#include "krg60ui/codecs/fields.h"
#include "krg60ui/codecs/float_ieee.h"
#include "krg60ui/codecs/status.h"
#include "krg60ui/codecs/units.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

constexpr std::initializer_list<const char16_t*> kModes = {u"Auto", u"Man", u"Out of Service"};
// PA unit codes 1001, 1002, 1003, 1000, 1243, 1281, 1211, 1240, 1342.
constexpr std::initializer_list<const char16_t*> kUnits = {u"°C",  u"°F", u"°R", u"K", u"mV",
                                                           u"Ohm", u"mA", u"V",  u"%"};
constexpr std::initializer_list<const char16_t*> kChannels = {u"Disconnected", u"PV", u"Sec. Value 1",
                                                              u"Sec. Value 2"};

struct AlarmLine {
  std::int32_t bit;
  const char16_t* text;
};
constexpr AlarmLine kAlarmLines[] = {{512, u"Upper Limit Alarm "},
                                     {1024, u"Upper Limit Warning "},
                                     {2048, u"Lower Limit Alarm "},
                                     {4096, u"Lower Limit Warning "},
                                     {32768, u"Parameter Modification "}};

constexpr int kLimitBoxes[] = {120, 121, 122, 123, 124};
constexpr const char16_t* kLimitTags[] = {u"AIUpperLimAlarm", u"AIUpperLimWarning", u"AILowerLimAlarm",
                                          u"AILowerLimWarning", u"AILimHysteresis"};

void FillAlarmList(std::int32_t current, ui::ListView& list) {
  list.DeleteAllItems();
  if (current == 0) list.InsertItem(list.RowCount(), u"No Alarm");
  for (const AlarmLine& line : kAlarmLines)
    if (current & line.bit) list.InsertItem(list.RowCount(), line.text);
}

std::int32_t FirstWord(const std::u16string& value) {
  std::int32_t words[4] = {};
  mFunctions::HexToFourWords(value, words[0], words[1], words[2], words[3]);
  return words[0];
}

std::u16string ShowFloat(const std::u16string& value) {
  return mFunctions::FormatNumber(mFunctions::HexToFloat(value), 3);
}

// The scale record's values into the output-scale boxes; answers the unit text.
std::u16string ShowScale(UserCntrl& control, const std::u16string& value) {
  std::int32_t unit = 0;
  mFunctions::DisplayScaling(value, control.Txt(129), control.Txt(130), unit);
  return mAllUnits::UnitToText(unit);
}

// The output scale into its boxes, its unit into `unitList` and the unit labels of the tabs
// "Simulate" and "Mode Block"; the three fields then show the device's values.
void ShowOutputScale(UserCntrl& control, const std::u16string& value, const char16_t* unitList) {
  const std::u16string unit = ShowScale(control, value);
  Select(control.Combo(unitList), unit);
  control.Caption(u"lbArray(201)").SetText(unit);
  control.Caption(u"lbArray(162)").SetText(unit);
  Loaded(control.Txt(129));
  Loaded(control.Txt(130));
  Loaded(control.Combo(unitList));
}

void ShowActualMode(const Reply& reply, ui::ComboBox& list) {
  std::int32_t actual = 0, permitted = 0, normal = 0;
  mFunctions::HexToThreeBytes(reply.Value(u"AIActual"), actual, permitted, normal);
  Select(list, mEnumeration::ActualModeToText(actual));
}

}  // namespace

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

void PrepareAI(UserCntrl& control, int tab) {
  switch (tab) {
    case 0:
      for (const char16_t* list : {u"cmbAITarget", u"cmbAIActual"}) Fill(control.Combo(list), kModes);
      Fill(control.Combo(u"cmbAIUnitOutScale"), kUnits);
      Fill(control.Combo(u"cmbChannel"), kChannels);
      for (int box : {29, 129, 130}) control.Txt(box).SetText({});
      break;
    case 1:
      Fill(control.Combo(u"cmbAIUnitAlarm"), kUnits);
      control.List(u"ListAIAlarm").DeleteAllItems();
      for (int box : kLimitBoxes) control.Txt(box).SetText({});
      break;
    case 2:
      Fill(control.Combo(u"cmbAI1FailSafeType"), {u"FSafe_Value", u"Last Usable Value", u"Use Wrong Value"});
      Fill(control.Combo(u"cmbAIFailSafeUnit"), kUnits);
      control.Txt(30).SetText({});
      break;
    case 3:
      Fill(control.Combo(u"cmbSimulateEnable"), {u"Disable", u"Active"});
      mStatusProfibus::FillStatusList(control.Combo(u"cmbAIStatusSim"));
      control.Caption(u"lbArray(201)").SetText({});
      control.Txt(172).SetText({});
      break;
    case 4:
      for (const char16_t* list : {u"cmbAITargetMode", u"cmbAIActualMode"}) Fill(control.Combo(list), kModes);
      mStatusProfibus::FillStatusList(control.Combo(u"cmbStatusAIModeBlock"));
      control.List(u"ListAICurrentStateAlarm").DeleteAllItems();
      control.Caption(u"lbArray(162)").SetText({});
      control.Txt(125).SetText({});
      break;
  }
}

void ShowAI(UserCntrl& control, int tab, const Reply& reply) {
  switch (tab) {
    case 0: {
      ui::ComboBox& target = control.Combo(u"cmbAITarget");
      Select(target, mEnumeration::TargetModeToText(reply.Number(u"AITarget")));
      Loaded(target);
      ShowActualMode(reply, control.Combo(u"cmbAIActual"));
      const std::int32_t channel = reply.Number(u"AIChannel");
      ui::ComboBox& channels = control.Combo(u"cmbChannel");
      Select(channels, mEnumeration::AIChannelToText(channel));
      Loaded(channels);
      // Remember the input, so that a write of this channel names it again.
      const int block = AnalogInputNumber(control.pageName);
      if (block) control.aiChannelInput[block - 1] = channel >> 8;
      control.Txt(29).SetText(ShowFloat(reply.Value(u"AIDamping")));
      Loaded(control.Txt(29));
      ShowOutputScale(control, reply.Value(u"AIScaleOutput"), u"cmbAIUnitOutScale");
      break;
    }
    case 1: {
      for (std::size_t i = 0; i < 5; ++i) {
        ui::Edit& box = control.Txt(kLimitBoxes[i]);
        box.SetText(ShowFloat(reply.Value(kLimitTags[i])));
        Loaded(box);
      }
      ShowOutputScale(control, reply.Value(u"AIUnit"), u"cmbAIUnitAlarm");
      FillAlarmList(FirstWord(reply.Value(u"AICurrAlarm")), control.List(u"ListAIAlarm"));
      break;
    }
    case 2: {
      ui::ComboBox& unit = control.Combo(u"cmbAIFailSafeUnit");
      Select(unit, ShowScale(control, reply.Value(u"AIUnit")));
      Loaded(unit);
      ui::ComboBox& type = control.Combo(u"cmbAI1FailSafeType");
      Select(type, mEnumeration::AIFailSafeTypeToText(reply.Number(u"AIFailSafeType")));
      Loaded(type);
      control.Txt(30).SetText(ShowFloat(reply.Value(u"AIFailSafeValue")));
      Loaded(control.Txt(30));
      break;
    }
    case 3: {
      std::int32_t status = 0, enable = 0;
      double value = 0;
      mFunctions::HexToSimulation(reply.Value(u"AISimulate"), status, value, enable);
      Select(control.Combo(u"cmbSimulateEnable"), mEnumeration::SimulateToText(enable));
      control.Txt(172).SetText(mFunctions::FormatNumber(value, 3));
      Select(control.Combo(u"cmbAIStatusSim"), mStatusProfibus::StatusToText(status));
      Loaded(control.Combo(u"cmbSimulateEnable"));
      Loaded(control.Txt(172));
      Loaded(control.Combo(u"cmbAIStatusSim"));
      break;
    }
    case 4: {
      ui::ComboBox& target = control.Combo(u"cmbAITargetMode");
      Select(target, mEnumeration::TargetModeToText(reply.Number(u"AITarget")));
      Loaded(target);
      ShowActualMode(reply, control.Combo(u"cmbAIActualMode"));
      std::int32_t status = 0;
      mFunctions::DisplayFloatStatus(reply.Value(u"AIOutput"), control.Txt(125), status);
      Select(control.Combo(u"cmbStatusAIModeBlock"), mStatusProfibus::StatusToText(status));
      Loaded(control.Txt(125));
      Loaded(control.Combo(u"cmbStatusAIModeBlock"));
      FillAlarmList(FirstWord(reply.Value(u"AIAlarm")), control.List(u"ListAICurrentStateAlarm"));
      break;
    }
  }
}

std::optional<WriteRequest> EncodeAI(UserCntrl& control, int block) {
  const std::u16string instance = com::FormatDecimal(block);
  const auto mode = [&control](const char16_t* list) {
    return Required(mEnumeration::ModeToHex(control.Combo(list).Text()), list);
  };
  if (control.tabName == u"AI Basic Settings") {
    const int input = control.aiChannelInput[block - 1];
    const std::u16string channel = mFunctions::AIChannelToHex(control.Combo(u"cmbChannel").Text(),
                                                              input ? com::FormatDecimal(input) : u"");
    return Request(
        2, {mode(u"cmbAITarget"), Required(channel, u"cmbChannel"), Number(control.Txt(29)),
            ScaleRecord(control.Txt(129), control.Txt(130), control.Combo(u"cmbAIUnitOutScale")), instance});
  }
  if (control.tabName == u"AI Alarm/Warning") {
    WriteRequest request = Request(3, {});
    for (std::size_t i = 0; i < 5; ++i) request.attributes[i] = Number(control.Txt(kLimitBoxes[i]));
    request.attributes[5] = instance;
    return request;
  }
  if (control.tabName == u"AI Fail Safe")
    return Request(4, {Required(mFunctions::AIFailSafeTypeToHex(control.Combo(u"cmbAI1FailSafeType").Text()),
                                u"cmbAI1FailSafeType"),
                       Number(control.Txt(30)), instance});
  if (control.tabName == u"AI Simulate")
    return Request(5, {Record({mStatusProfibus::StatusToHex(control.Combo(u"cmbAIStatusSim").Text()),
                               Number(control.Txt(172)),
                               mFunctions::SimulateToHex(control.Combo(u"cmbSimulateEnable").Text())}),
                       instance});
  if (control.tabName == u"AI Mode Block") {
    const std::u16string target = control.Combo(u"cmbAITargetMode").Text();
    // In manual mode the output the user sets is a simulated value.
    const std::u16string status =
        target == u"Man" ? u"63"
                         : mStatusProfibus::StatusToHex(control.Combo(u"cmbStatusAIModeBlock").Text());
    return Request(6, {Record({Number(control.Txt(125)), status}), mode(u"cmbAITargetMode"), instance});
  }
  return std::nullopt;
}

}  // namespace krg60ui::pages
