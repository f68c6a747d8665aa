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

// Creates, empties, fills and encodes the fields of an analog output block, with the fields looked
// up by name or number once BuildAnalogOutputs has made them. PrepareAO works by outer tab, ShowAO
// by answer number and EncodeAO by tab caption, so the three do not count alike: outer tab 1
// covers three inner tabs whose answers are 1, 5 and 6. The inner tabs share one table, which
// drives building, preparing and showing them. Values that can be written are kept as the device's
// hex, and EncodeAO sends those bytes back for fields the user did not change.
constexpr std::initializer_list<const char16_t*> kModes = {u"Auto", u"Man", u"Rcas", u"Out of Service"};

// One mode-block tab: its target and actual lists and its value-and-status rows.
struct ModeTab {
  // The editable side of the mode: its list is shown from the tag Target, kept, and read again by
  // EncodeAO.
  const char16_t* target;
  // Display only: ShowModeTab selects it without keeping bytes, and no request contains it.
  const char16_t* actual;
  // Ties a reply tag to the box for its float and the list for its status, both of which come out
  // of one record.
  struct ValueRow {
    const char16_t* tag;
    int box;
    const char16_t* status;
  };
  // An initializer_list does not own its elements. The rows live as long as kModeTabs because the
  // table is initialised directly at namespace scope; a ModeTab assigned from a temporary list
  // would be left pointing at dead rows.
  std::initializer_list<ValueRow> values;
  bool resetsBox;  // only the "Man" output box returns to the window background
};

// The order is that of the inner tab pages, and BuildAnalogOutputs and ShowAO index into it: 0 is
// manual, 1 the operator's setpoint, 2 the remote station. The last one has two value rows, the
// others one.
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

// Serves both scales of the basic tab. ShowScaleRecord fills the two boxes and the unit from one
// record, and the three are then marked as loaded together.
void ShowScale(UserCntrl& control, const Reply& reply, const char16_t* tag, int upper, int lower,
               const char16_t* unitList) {
  ShowScaleRecord(control, reply.Value(tag), control.Txt(upper), control.Txt(lower), control.Combo(unitList));
  Loaded(control.Txt(upper));
  Loaded(control.Txt(lower));
  Loaded(control.Combo(unitList));
}

// Shows answer 1, 5 or 6 in the inner tab it belongs to. The three answers use the same tags
// Target and Actual, so the table entry passed in decides which lists receive them.
void ShowModeTab(UserCntrl& control, const ModeTab& tab, const Reply& reply) {
  Select(control.Combo(tab.target), mEnumeration::TargetModeToText(reply.Number(u"Target")));
  Keep(control, control.Combo(tab.target), reply.Value(u"Target"));
  Loaded(control.Combo(tab.target));
  std::int32_t actual = 0, permitted = 0, normal = 0;
  // Three mode bytes arrive, and the list shows the first; the permitted and normal modes are
  // decoded and dropped.
  mFunctions::HexToThreeBytes(reply.Value(u"Actual"), actual, permitted, normal);
  Select(control.Combo(tab.actual), mEnumeration::ActualModeToText(actual));
  Loaded(control.Combo(tab.actual));
  for (const ModeTab::ValueRow& row : tab.values) {
    std::int32_t status = 0;
    const std::u16string record = reply.Value(row.tag);
    mFunctions::DisplayFloatStatus(record, control.Txt(row.box), status);
    // The record is cut after eight digits: "4248000080" leaves "42480000", which is 50.0, with
    // the box and "80" with the status list. EncodeAO can then return either half unchanged while
    // the other is edited.
    Keep(control, control.Txt(row.box), Digits(record, 0, 8));
    Select(control.Combo(row.status), mStatusProfibus::StatusToText(status));
    Keep(control, control.Combo(row.status), Digits(record, 8, 2));
    if (tab.resetsBox) Loaded(control.Txt(row.box));
    Loaded(control.Combo(row.status));
  }
}

}  // namespace

// The lists and boxes of outer tab 1 sit on the inner tab control, which is why the outer pages go
// from 0 to 2 here.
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
  // Runs parallel to kModeTabs. The remote tab's boxes 21 and 22 get false; EncodeAO sends nothing
  // but the target mode from that tab.
  const bool editableBoxes[] = {true, true, false};
  // The bound 3 has to match the rows of kModeTabs and the entries of editableBoxes, since both
  // are indexed with `i`.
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
  // The read-back tab shows measurements. Its boxes are added with false, ShowAO keeps no bytes
  // for them, and EncodeAO has no branch for the tab.
  control.AddTxt(readBack, 25, false);
  control.AddCombo(readBack, u"cmbStatusReadbackPosfromTrd", false, false);
  control.AddCombo(readBack, u"cmbPosition", false, false);
  control.AddCombo(readBack, u"cmbStatusDiscreteValvePosition", false, false);
  control.AddTxt(readBack, 27, false);
  ui::Panel& simulate = tabs.Page(4);
  control.AddCombo(simulate, u"cmbSimulateEnableAO", true);
  // Zero is an ordinary box number here, the simulation value, and not a mark for a missing box.
  control.AddTxt(simulate, 0);
  control.AddCombo(simulate, u"cmbAOStatusSim", true);
}

void PrepareAO(UserCntrl& control, int tab) {
  // Text and kept bytes go together: a cleared box that still had bytes would hold a value the
  // user cannot see.
  const auto empty = [&control](std::initializer_list<int> boxes) {
    for (int box : boxes) {
      control.Txt(box).SetText({});
      Forget(control, control.Txt(box));
    }
  };
  switch (tab) {
    case 0:
      Fill(control.Combo(u"cmbUnitPVScale"), {u"%", u"°", u"mm", u"r"});
      Fill(control.Combo(u"cmbUnitOutScale"), {u"%", u"mA"});
      // The two units are written as part of their scale records, so their kept bytes are dropped
      // along with those of the four scale boxes.
      for (const char16_t* list : {u"cmbUnitPVScale", u"cmbUnitOutScale"})
        Forget(control, control.Combo(list));
      empty({37, 40, 18, 17});
      break;
    case 1:
      // All three inner tabs are prepared at once, although each of the answers 1, 5 and 6 fills
      // just one of them. Preparing tab 1 after one of those answers would empty it again.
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
      // The texts have to match those DiscreteValveToText returns, because ShowAO selects the
      // position by its text.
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
  // The case numbers follow the answers, not the tabs: 2 is the fail-safe tab, 3 the read-back tab
  // and 4 the simulation tab, while 5 and 6 return to the mode block. Other numbers change
  // nothing.
  switch (answer) {
    case 0:
      ShowScale(control, reply, u"PVScale", 37, 40, u"cmbUnitPVScale");
      ShowScale(control, reply, u"OutScale", 18, 17, u"cmbUnitOutScale");
      break;
    case 1:
    case 5:
    case 6:
      // Turns the answer into an index of kModeTabs: 1 gives 0, 5 gives 5 - 4 = 1 and 6 gives 2.
      ShowModeTab(control, kModeTabs[answer == 1 ? 0 : answer - 4], reply);
      break;
    case 2: {
      ui::ComboBox& type = control.Combo(u"cmbFailSafeType");
      Select(type, mEnumeration::AOFailSafeTypeToText(reply.Number(u"FailSafeType")));
      Keep(control, type, reply.Value(u"FailSafeType"));
      Loaded(type);
      // std::pair takes the tags as pointers, so literals of different lengths still give one
      // element type and can share the list.
      for (const auto& [tag, box] : {std::pair{u"FailSafeValue", 23}, std::pair{u"FailSafeTime", 24}}) {
        control.Txt(box).SetText(mFunctions::FloatText(reply.Value(tag)));
        Keep(control, control.Txt(box), reply.Value(tag));
        Loaded(control.Txt(box));
      }
      break;
    }
    case 3: {
      std::int32_t status = 0;
      // The status of the position is selected but not kept, as for the rest of this answer,
      // because none of it is written.
      mFunctions::DisplayFloatStatus(reply.Value(u"ReadBackPos"), control.Txt(25), status);
      Select(control.Combo(u"cmbStatusReadbackPosfromTrd"), mStatusProfibus::StatusToText(status));
      Loaded(control.Txt(25));
      Loaded(control.Combo(u"cmbStatusReadbackPosfromTrd"));
      std::int32_t position = 0, valveStatus = 0;
      // The first byte is the valve position and the second its status.
      mFunctions::HexToTwoBytes(reply.Value(u"DiscreteValve"), position, valveStatus);
      Select(control.Combo(u"cmbPosition"), mEnumeration::DiscreteValveToText(position));
      Select(control.Combo(u"cmbStatusDiscreteValvePosition"), mStatusProfibus::StatusToText(valveStatus));
      Loaded(control.Combo(u"cmbPosition"));
      Loaded(control.Combo(u"cmbStatusDiscreteValvePosition"));
      control.Txt(27).SetText(mFunctions::FloatText(reply.Value(u"SetpointDeviation")));
      Loaded(control.Txt(27));
      break;
    }
    case 4: {
      std::int32_t status = 0, enable = 0;
      double value = 0;
      const std::u16string record = reply.Value(u"AOSimulate");
      // The layout is status in digits 0 and 1, value in 2 to 9, enable in 10 and 11. For
      // "804120000001" the box keeps "41200000", which is 10.0. `value` is required by the decoder
      // and not used, since the box text is made from the digits.
      mFunctions::HexToSimulation(record, status, value, enable);
      Select(control.Combo(u"cmbSimulateEnableAO"), mEnumeration::SimulateToText(enable));
      Keep(control, control.Combo(u"cmbSimulateEnableAO"), Digits(record, 10, 2));
      control.Txt(0).SetText(mFunctions::FloatText(Digits(record, 2, 8)));
      Keep(control, control.Txt(0), Digits(record, 2, 8));
      Select(control.Combo(u"cmbAOStatusSim"), mStatusProfibus::StatusToText(status));
      Keep(control, control.Combo(u"cmbAOStatusSim"), Digits(record, 0, 2));
      Loaded(control.Combo(u"cmbSimulateEnableAO"));
      Loaded(control.Combo(u"cmbAOStatusSim"));
      break;
    }
  }
}

// Builds the write request of the current tab, or none when the caption matches no branch, as for
// the read-back tab. Attributes follow the order in each braced list, and the block instance comes
// last.
std::optional<WriteRequest> EncodeAO(UserCntrl& control, int output) {
  // Output 1 becomes "11" and output 2 becomes "12".
  const std::u16string instance = com::FormatDecimal(10 + output);
  const auto mode = [&control](const char16_t* list) {
    return Choice(control, control.Combo(list), mEnumeration::ModeToHex, u"Target Mode");
  };
  const auto number = [&control](int box, const char16_t* label) {
    return Number(control, control.Txt(box), label);
  };
  // Takes the converter as a plain function pointer, so a converter passed here has to be a
  // function of one string, as StatusToHex and SimulateToHex are.
  const auto choice = [&control](const char16_t* list, std::u16string (*toHex)(const std::u16string&),
                                 const char16_t* label) {
    return Choice(control, control.Combo(list), toHex, label);
  };
  const std::u16string& tab = control.tabName;
  if (tab == u"AO Basic Settings")
    // The output's scales are records without a decimal point.
    return Request(8, {ScaleRecord(control, control.Txt(37), control.Txt(40),
                                   control.Combo(u"cmbUnitPVScale"), u"PV Scale", false),
                       ScaleRecord(control, control.Txt(18), control.Txt(17),
                                   control.Combo(u"cmbUnitOutScale"), u"Out Scale", false),
                       instance});
  // A manual output the user sets is written as a simulated value whatever status the page shows;
  // an unchanged one goes back with the status the device answered.
  if (tab == u"AO Mode Block - Man") {
    // An edited output gives "63" at once. An untouched one asks for the kept status, which may
    // itself be absent, so `status` can still be empty after this statement.
    const auto status = Kept(control, control.Txt(20), u"Output")
                            ? Kept(control, control.Combo(u"cmbStatusOutputMan"), u"Status")
                            : std::optional<std::u16string>(u"63");
    // value_or covers that last case: an untouched output with a kept "80" is sent with "80", and
    // one without a kept status with "63". The target mode plays no part in the choice, unlike on
    // the analog input page.
    return Request(9, {mode(u"cmbTarget"), Record({number(20, u"Output"), status.value_or(u"63")}, u"Output"),
                       instance});
  }
  // Here the status is taken from its list even when the setpoint was edited; "63" is not forced
  // as it is for the manual output.
  if (tab == u"AO Mode Block - SP")
    return Request(10, {mode(u"cmbTargetAOSP"),
                        Record({number(19, u"Setpoint"), choice(u"cmbStatusSetPointFromOperator",
                                                                mStatusProfibus::StatusToHex, u"Status")},
                               u"Setpoint"),
                        instance});
  // The remote setpoint and the value returned to the remote station are shown but not sent.
  if (tab == u"AO Mode Block - Remote") return Request(11, {mode(u"cmbTargetAORemote"), instance});
  if (tab == u"AO Fail Safe")
    return Request(12, {choice(u"cmbFailSafeType", mEnumeration::AOFailSafeTypeToHex, u"Fail Safe Type"),
                        number(23, u"Fail Safe Value"), number(24, u"Fail Safe Time"), instance});
  // Joins status, value and enable in the order in which ShowAO cut the record apart.
  if (tab == u"AO Simulate")
    return Request(13, {Record({choice(u"cmbAOStatusSim", mStatusProfibus::StatusToHex, u"Status"),
                                number(0, u"Simulation Value"),
                                choice(u"cmbSimulateEnableAO", mFunctions::SimulateToHex, u"Simulation")},
                               u"Simulation"),
                        instance});
  return std::nullopt;
}

}  // namespace krg60ui::pages
