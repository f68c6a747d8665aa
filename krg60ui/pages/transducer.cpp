// The transducer page frmTrd: one tab per transducer input (answers 1500..2400, write codes
// 14..23). Inputs 1..8 are sensor inputs; 9 and 10 measure current or voltage.
#include "com/text.h"
#include "krg60ui/codecs/enumeration.h"
#include "krg60ui/codecs/fields.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

// Builds, fills, shows and encodes the ten transducer tabs from one table of box numbers. Showing
// an answer keeps its bytes beside the fields, and encoding later goes through ScaleRecord and
// Choice, which send those bytes back for unchanged fields. The measured-type list must be filled
// before its answer is shown, because selecting a text that is no entry ends the renderer.
struct TrdTab {
  int sensorTypeBox;  // 0 on the inputs 9 and 10, which show a measured-type list instead
  // Input 1 alone has the smaller number on its upper box (1 and 2, against 4 and 3 for input 2),
  // so the numbers have to be looked up, not computed.
  int upperBox, lowerBox;
};

// The boxes of each tab: sensor type, "EU 100%", "EU 0%".
constexpr TrdTab kTabs[10] = {{59, 1, 2},   {60, 4, 3},   {61, 6, 5},   {62, 8, 7},  {83, 10, 9},
                              {84, 13, 12}, {85, 15, 14}, {86, 26, 16}, {0, 31, 28}, {0, 33, 32}};

std::u16string UnitList(int input) {
  return u"cmbUnitOutputTRD" + com::FormatDecimal(input);
}
std::u16string MeasuredTypeList(int input) {
  return u"cmbMeasuredTypeTRD" + com::FormatDecimal(input);
}

}  // namespace

void BuildTransducers(UserCntrl& control) {
  ui::TabControl& tabs = control.Tabs(u"SSTabTRD");
  for (int input = 1; input <= 10; ++input) {
    const TrdTab& tab = kTabs[input - 1];
    // Inputs count from 1, pages and table rows from 0: input 10 is page 9.
    ui::Panel& page = tabs.Page(input - 1);
    if (tab.sensorTypeBox)
      control.AddTxt(page, tab.sensorTypeBox, false);
    else
      control.AddCombo(page, MeasuredTypeList(input), true);
    control.AddTxt(page, tab.upperBox);
    control.AddTxt(page, tab.lowerBox);
    control.AddCombo(page, UnitList(input), true);
  }
}

void FillTrdLists(UserCntrl& control, int input) {
  // The range is tested first because the flag is indexed with input - 1.
  if (input < 1 || input > 10 || control.trdListsFilled[input - 1]) return;
  if (input <= 8) {
    // The units of the temperature, resistance and voltage sensors, and of a current input.
    Fill(control.Combo(UnitList(input)), {u"°C", u"°F", u"°R", u"K", u"mV", u"Ohm", u"mA"});
  } else {
    Fill(control.Combo(MeasuredTypeList(input)), {u"Current", u"Voltage"});
    Fill(control.Combo(UnitList(input)), {u"mA", u"V"});
  }
  // Set last, so that a fill that throws is tried again on the next call.
  control.trdListsFilled[input - 1] = true;
}

void ShowTrdConfig(UserCntrl& control, int input, const Reply& reply) {
  // Needs an input of 1..10, which the answer catalogue gives for 1500..2400: 1500 is position 0
  // plus base 1.
  const TrdTab& tab = kTabs[input - 1];
  if (tab.sensorTypeBox)
    control.Txt(tab.sensorTypeBox).SetText(mEnumeration::SensorTypeToText(reply.Number(u"SensorType")));
  ui::ComboBox& units = control.Combo(UnitList(input));
  // Keeps the record's bytes itself, so no Keep follows for these three fields. For a unit code
  // without a text it ends the renderer here, and none of the three backgrounds below is reset.
  ShowScaleRecord(control, reply.Value(u"OutputScale"), control.Txt(tab.upperBox), control.Txt(tab.lowerBox),
                  units);
  Loaded(control.Txt(tab.upperBox));
  Loaded(control.Txt(tab.lowerBox));
  Loaded(units);
  if (tab.sensorTypeBox) return;
  ui::ComboBox& measured = control.Combo(MeasuredTypeList(input));
  Select(measured, mEnumeration::MeasuredTypeToText(reply.Number(u"MeasuredType")));
  // Must follow Select: Keep ties the bytes to the text shown at that moment, and the old text
  // would make the new bytes look outdated.
  Keep(control, measured, reply.Value(u"MeasuredType"));
  Loaded(measured);
}

std::optional<WriteRequest> EncodeTransducer(UserCntrl& control) {
  for (int input = 1; input <= 10; ++input) {
    if (control.tabName != u"Trd " + com::FormatDecimal(input)) continue;
    const TrdTab& tab = kTabs[input - 1];
    // Encoded before the measured type, so when both fields are invalid the refusal names the
    // scale.
    const std::u16string scale = ScaleRecord(control, control.Txt(tab.upperBox), control.Txt(tab.lowerBox),
                                             control.Combo(UnitList(input)), u"Output Scale");
    // Input 1 is written with code 14, input 8 with 21. The sensor type is shown but not sent.
    if (tab.sensorTypeBox) return Request(13 + input, {scale});
    // The measured type goes first and the scale second; the position in the list is the position
    // in the request.
    return Request(13 + input, {Choice(control, control.Combo(MeasuredTypeList(input)),
                                       mEnumeration::MeasuredTypeToHex, u"Measured Type"),
                                scale});
  }
  return std::nullopt;
}

}  // namespace krg60ui::pages
