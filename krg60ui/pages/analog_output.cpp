// The analog output page frmAO: five tabs, the second with the inner mode-block tabs, of one of
// the two AO blocks (answers 800..1400, write codes 8..13). The block instance ("11", "12")
// follows the tab's values in a write.
#include "com/text.h"
#include "krg60ui/codecs/enumeration.h"
#include "krg60ui/codecs/fields.h"
#include "krg60ui/codecs/float_ieee.h"
#include "krg60ui/codecs/status.h"
#include "krg60ui/codecs/units.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

constexpr std::initializer_list<const char16_t*> kModes = {u"Auto", u"Man", u"Rcas", u"Out of Service"};

// One mode-block tab: its target and actual lists and its value-and-status rows.
struct ModeTab {
  const char16_t* target;
  const char16_t* actual;
  struct ValueRow {
    const char16_t* tag;
    int box;
    const char16_t* status;
  };
  std::initializer_list<ValueRow> values;
  bool resetsBox;  // only the "Man" output box returns to the window background
};

const ModeTab kModeTabs[] = {
    {u"cmbTarget", u"cmbActual", {{u"OutputMan", 20, u"cmbStatusOutputMan"}}, true},
    {u"cmbTargetAOSP",
     u"cmbActualAOSP",
     {{u"SetpointOperator", 19, u"cmbStatusSetPointFromOperator"}},
     false},
    {u"cmbTargetAORemote",
     u"cmbActualAORemote",
     {{u"SetpointRemoteStation", 21, u"cmbStatusSetpointRemoteStation"},
      {u"RcasOutToRemoteStation", 22, u"cmbStatusFromRcasOuttoRemote"}},
     false},
};

std::u16string ShowFloat(const std::u16string& value) {
  return mFunctions::FormatNumber(mFunctions::HexToFloat(value), 3);
}

void ShowScale(UserCntrl& control, const Reply& reply, const char16_t* tag, int upper, int lower,
               const char16_t* unitList) {
  std::int32_t unit = 0;
  mFunctions::DisplayScaling(reply.Value(tag), control.Txt(upper), control.Txt(lower), unit);
  Select(control.Combo(unitList), mAllUnits::UnitToText(unit));
  Loaded(control.Txt(upper));
  Loaded(control.Txt(lower));
  Loaded(control.Combo(unitList));
}

void ShowModeTab(UserCntrl& control, const ModeTab& tab, const Reply& reply) {
  Select(control.Combo(tab.target), mEnumeration::TargetModeToText(reply.Number(u"Target")));
  Loaded(control.Combo(tab.target));
  std::int32_t actual = 0, permitted = 0, normal = 0;
  mFunctions::HexToThreeBytes(reply.Value(u"Actual"), actual, permitted, normal);
  Select(control.Combo(tab.actual), mEnumeration::ActualModeToText(actual));
  Loaded(control.Combo(tab.actual));
  for (const ModeTab::ValueRow& row : tab.values) {
    std::int32_t status = 0;
    mFunctions::DisplayFloatStatus(reply.Value(row.tag), control.Txt(row.box), status);
    Select(control.Combo(row.status), mStatusProfibus::StatusToText(status));
    if (tab.resetsBox) Loaded(control.Txt(row.box));
    Loaded(control.Combo(row.status));
  }
}

}  // namespace

void BuildAnalogOutputs(UserCntrl& control) {
  ui::TabControl& tabs = control.Tabs(u"SSTabAO");
  ui::Panel& basic = tabs.Page(0);
  control.AddTxt(basic, 37);
  control.AddTxt(basic, 40);
  control.AddCombo(basic, u"cmbUnitPVScale", true);
  control.AddTxt(basic, 18);
  control.AddTxt(basic, 17);
  control.AddCombo(basic, u"cmbUnitOutScale", true);
  ui::TabControl& modeBlock = control.Tabs(u"SSTabAOModeBlock");
  const bool editableBoxes[] = {true, true, false};
  for (int i = 0; i < 3; ++i) {
    const ModeTab& tab = kModeTabs[i];
    ui::Panel& page = modeBlock.Page(i);
    control.AddCombo(page, tab.target, i == 1);
    control.AddCombo(page, tab.actual, false, false);
    for (const ModeTab::ValueRow& row : tab.values) {
      control.AddTxt(page, row.box, editableBoxes[i]);
      control.AddCombo(page, row.status, false, i == 1);
    }
  }
  ui::Panel& failSafe = tabs.Page(2);
  control.AddCombo(failSafe, u"cmbFailSafeType", true);
  control.AddTxt(failSafe, 23);
  control.AddTxt(failSafe, 24);
  ui::Panel& readBack = tabs.Page(3);
  control.AddTxt(readBack, 25, false);
  control.AddCombo(readBack, u"cmbStatusReadbackPosfromTrd", false, false);
  control.AddCombo(readBack, u"cmbPosition", false, false);
  control.AddCombo(readBack, u"cmbStatusDiscreteValvePosition", false, false);
  control.AddTxt(readBack, 27, false);
  ui::Panel& simulate = tabs.Page(4);
  control.AddCombo(simulate, u"cmbSimulateEnableAO", true);
  control.AddTxt(simulate, 0);
  control.AddCombo(simulate, u"cmbAOStatusSim", true);
}

void PrepareAO(UserCntrl& control, int tab) {
  const auto empty = [&control](std::initializer_list<int> boxes) {
    for (int box : boxes) control.Txt(box).SetText({});
  };
  switch (tab) {
    case 0:
      Fill(control.Combo(u"cmbUnitPVScale"), {u"%", u"°", u"mm", u"r"});
      Fill(control.Combo(u"cmbUnitOutScale"), {u"%", u"mA"});
      empty({37, 40, 18, 17});
      break;
    case 1:
      for (const ModeTab& modeTab : kModeTabs) {
        Fill(control.Combo(modeTab.target), kModes);
        Fill(control.Combo(modeTab.actual), kModes);
        for (const ModeTab::ValueRow& row : modeTab.values)
          mStatusProfibus::FillStatusList(control.Combo(row.status));
      }
      empty({21, 22, 19, 20});
      break;
    case 2:
      Fill(control.Combo(u"cmbFailSafeType"), {u"Safe Value", u"Last Setpoint", u"Safe Position"});
      empty({23, 24});
      break;
    case 3:
      mStatusProfibus::FillStatusList(control.Combo(u"cmbStatusReadbackPosfromTrd"));
      Fill(control.Combo(u"cmbPosition"), {u"Not Init", u"Closed", u"Opened", u"Intermediate"});
      mStatusProfibus::FillStatusList(control.Combo(u"cmbStatusDiscreteValvePosition"));
      empty({25, 27});
      break;
    case 4:
      Fill(control.Combo(u"cmbSimulateEnableAO"), {u"Disable", u"Active"});
      mStatusProfibus::FillStatusList(control.Combo(u"cmbAOStatusSim"));
      empty({0});
      break;
  }
}

// Answers 800 (0), 900 (1), 1000 (2), 1100 (3), 1200 (4), 1300 (5), 1400 (6).
void ShowAO(UserCntrl& control, int answer, const Reply& reply) {
  switch (answer) {
    case 0:
      ShowScale(control, reply, u"PVScale", 37, 40, u"cmbUnitPVScale");
      ShowScale(control, reply, u"OutScale", 18, 17, u"cmbUnitOutScale");
      break;
    case 1:
    case 5:
    case 6:
      ShowModeTab(control, kModeTabs[answer == 1 ? 0 : answer - 4], reply);
      break;
    case 2: {
      ui::ComboBox& type = control.Combo(u"cmbFailSafeType");
      Select(type, mEnumeration::AOFailSafeTypeToText(reply.Number(u"FailSafeType")));
      Loaded(type);
      for (const auto& [tag, box] : {std::pair{u"FailSafeValue", 23}, std::pair{u"FailSafeTime", 24}}) {
        control.Txt(box).SetText(ShowFloat(reply.Value(tag)));
        Loaded(control.Txt(box));
      }
      break;
    }
    case 3: {
      std::int32_t status = 0;
      mFunctions::DisplayFloatStatus(reply.Value(u"ReadBackPos"), control.Txt(25), status);
      Select(control.Combo(u"cmbStatusReadbackPosfromTrd"), mStatusProfibus::StatusToText(status));
      Loaded(control.Txt(25));
      Loaded(control.Combo(u"cmbStatusReadbackPosfromTrd"));
      std::int32_t position = 0, valveStatus = 0;
      mFunctions::HexToTwoBytes(reply.Value(u"DiscreteValve"), position, valveStatus);
      Select(control.Combo(u"cmbPosition"), mEnumeration::DiscreteValveToText(position));
      Select(control.Combo(u"cmbStatusDiscreteValvePosition"), mStatusProfibus::StatusToText(valveStatus));
      Loaded(control.Combo(u"cmbPosition"));
      Loaded(control.Combo(u"cmbStatusDiscreteValvePosition"));
      control.Txt(27).SetText(ShowFloat(reply.Value(u"SetpointDeviation")));
      Loaded(control.Txt(27));
      break;
    }
    case 4: {
      std::int32_t status = 0, enable = 0;
      double value = 0;
      mFunctions::HexToSimulation(reply.Value(u"AOSimulate"), status, value, enable);
      Select(control.Combo(u"cmbSimulateEnableAO"), mEnumeration::SimulateToText(enable));
      control.Txt(0).SetText(mFunctions::FormatNumber(value, 3));
      Select(control.Combo(u"cmbAOStatusSim"), mStatusProfibus::StatusToText(status));
      Loaded(control.Combo(u"cmbSimulateEnableAO"));
      Loaded(control.Combo(u"cmbAOStatusSim"));
      break;
    }
  }
}

std::optional<WriteRequest> EncodeAO(UserCntrl& control, int output) {
  const std::u16string instance = com::FormatDecimal(10 + output);
  const auto mode = [&control](const char16_t* list) {
    return Required(mEnumeration::ModeToHex(control.Combo(list).Text()), list);
  };
  const std::u16string& tab = control.tabName;
  if (tab == u"AO Basic Settings")
    return Request(
        8, {ScaleRecord(control.Txt(37), control.Txt(40), control.Combo(u"cmbUnitPVScale")),
            ScaleRecord(control.Txt(18), control.Txt(17), control.Combo(u"cmbUnitOutScale")), instance});
  // The manual output is written as a simulated value whatever status the page shows.
  if (tab == u"AO Mode Block - Man")
    return Request(9, {mode(u"cmbTarget"), Record({Number(control.Txt(20)), u"63"}), instance});
  if (tab == u"AO Mode Block - SP")
    return Request(
        10, {mode(u"cmbTargetAOSP"),
             Record({Number(control.Txt(19)),
                     mStatusProfibus::StatusToHex(control.Combo(u"cmbStatusSetPointFromOperator").Text())}),
             instance});
  if (tab == u"AO Mode Block - Remote") return Request(11, {mode(u"cmbTargetAORemote"), instance});
  if (tab == u"AO Fail Safe")
    return Request(12, {Required(mEnumeration::AOFailSafeTypeToHex(control.Combo(u"cmbFailSafeType").Text()),
                                 u"cmbFailSafeType"),
                        Number(control.Txt(23)), Number(control.Txt(24)), instance});
  if (tab == u"AO Simulate")
    return Request(13, {Record({mStatusProfibus::StatusToHex(control.Combo(u"cmbAOStatusSim").Text()),
                                Number(control.Txt(0)),
                                mFunctions::SimulateToHex(control.Combo(u"cmbSimulateEnableAO").Text())}),
                        instance});
  return std::nullopt;
}

}  // namespace krg60ui::pages
