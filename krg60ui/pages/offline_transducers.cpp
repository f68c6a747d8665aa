// The offline transducer page frmOffLineTrd: the transducer configuration of the DTM's offline
// data set (answer 9100), saved back with request 92 in the order of the data-set variables.
#include "com/text.h"
#include "krg60ui/codecs/code_table.h"
#include "krg60ui/codecs/enumeration.h"
#include "krg60ui/codecs/fields.h"
#include "krg60ui/codecs/units.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

// The sensor-type byte of each listed type: the PA linearisation types where the profile has one
// (Pt 100 IEC is 102, the device's default), the maker's own codes for the others.
constexpr CodePair kSensorTypes[] = {{0xF0, u"Ohm 400"},
                                     {0x66, u"Pt 100 IEC"},
                                     {0x67, u"Pt 200 IEC"},
                                     {0x68, u"Pt 500 IEC"},
                                     {0x69, u"Pt 1000 IEC"},
                                     {0x6C, u"Pt 100 JIS"},
                                     {0x6D, u"Pt 200 JIS"},
                                     {0x74, u"Ni 120 DIN"},
                                     {0x78, u"Cu 10 SAMA"},
                                     {0xF1, u"mV 100"},
                                     {0x80, u"T/C Type B IEC"},
                                     {0x81, u"T/C Type W5Re/W26Re"},
                                     {0x82, u"T/C Type W3Re/W25Re"},
                                     {0x83, u"T/C Type E IEC"},
                                     {0x84, u"T/C Type J IEC"},
                                     {0x85, u"T/C Type K IEC"},
                                     {0x86, u"T/C Type N IEC"},
                                     {0x87, u"T/C Type R IEC"},
                                     {0x88, u"T/C Type S IEC"},
                                     {0x89, u"T/C Type T IEC"},
                                     {0x8A, u"T/C Type L DIN"},
                                     {0x8B, u"T/C Type U DIN"},
                                     {0x8C, u"T/C Type L GOST"}};

// The EU 100% and EU 0% boxes of inputs 1..10.
constexpr int kScaleBoxes[10][2] = {{64, 63}, {65, 66}, {67, 68}, {69, 70}, {71, 72},
                                    {73, 74}, {75, 76}, {77, 78}, {79, 80}, {82, 81}};

std::u16string Member(const char16_t* array, int index) {
  return array + (u"(" + com::FormatDecimal(index) + u")");
}

ui::ComboBox& Sensor(UserCntrl& c, const char16_t* array, int index) {
  return c.Combo(Member(array, index));
}

// Selects a non-empty text and keeps the value's bytes; an empty one leaves the list as it was.
void SelectIfAny(UserCntrl& control, ui::ComboBox& list, const std::u16string& text,
                 const std::u16string& value) {
  if (text.empty()) return;
  Select(list, text);
  Keep(control, list, value);
  Loaded(list);
}

void ShowScale(UserCntrl& control, const Reply& reply, int input, ui::ComboBox& unitList) {
  ui::Edit& upper = control.Txt(kScaleBoxes[input - 1][0]);
  ui::Edit& lower = control.Txt(kScaleBoxes[input - 1][1]);
  std::int32_t unit = -1;
  const std::u16string value = reply.Value(u"ScaleOutTrd" + com::FormatDecimal(input));
  mFunctions::DisplayScaling(value, upper, lower, unit);
  const std::u16string text = unit < 0 ? u"" : mAllUnits::UnitToText(unit);
  if (text.empty()) return;
  ShowScaleRecord(control, value, upper, lower, unitList);
  Loaded(upper);
  Loaded(lower);
  Loaded(unitList);
}

// The data set holds whole values only: a record without values is refused too.
std::u16string Scale(UserCntrl& control, int input, const ui::ComboBox& unitList) {
  const std::u16string label = u"Trd " + com::FormatDecimal(input) + u" Output Scale";
  std::u16string record = ScaleRecord(control, control.Txt(kScaleBoxes[input - 1][0]),
                                      control.Txt(kScaleBoxes[input - 1][1]), unitList, label);
  if (record == u"None") throw RefusedValue{label, u"has no values"};
  return record;
}

std::u16string Whole(const std::u16string& encoded, const std::u16string& label) {
  if (encoded == u"None") throw RefusedValue{label, u"has no value"};
  return Required(encoded, label);
}

}  // namespace

void BuildOffLineTransducers(UserCntrl& control) {
  ui::TabControl& tabs = control.Tabs(u"SSTabOffLineTrd");
  for (int input = 1; input <= 10; ++input) {
    ui::Panel& page = tabs.Page(input - 1);
    std::vector<ui::Widget*> fields;
    if (input <= 8) {
      for (const char16_t* array :
           {u"cmbOffLineSensorConnection", u"cmbOffLineSensorType", u"cmbOffLineRJType"})
        fields.push_back(&control.AddCombo(page, Member(array, input - 1), true));
    } else {
      fields.push_back(&control.AddCombo(page, Member(u"cmbOffLineMeasuredType", input - 9), true));
    }
    for (int box : kScaleBoxes[input - 1]) fields.push_back(&control.AddTxt(page, box));
    fields.push_back(&control.AddCombo(page,
                                       input <= 8 ? Member(u"cmbOffLineUnitOutput", input - 1)
                                                  : Member(u"cmbOffLineUnitOutputTRD", input - 9),
                                       true));
    control.offLineFields.insert(control.offLineFields.end(), fields.begin(), fields.end());
  }
}

void FillOffLineLists(UserCntrl& control) {
  for (int i = 0; i < 2; ++i) {
    Fill(Sensor(control, u"cmbOffLineMeasuredType", i), {u"Current", u"Voltage"});
    Fill(Sensor(control, u"cmbOffLineUnitOutputTRD", i), {u"mA", u"V"});
  }
  for (int i = 0; i < 8; ++i) {
    Fill(Sensor(control, u"cmbOffLineRJType", i), {u"Enabled", u"Disabled"});
    Fill(Sensor(control, u"cmbOffLineUnitOutput", i), {u"°C", u"°F", u"°R", u"K", u"mV", u"Ohm"});
  }
}

void FillOffLineSensorLists(UserCntrl& control) {
  for (int i = 0; i < 8; ++i) {
    Fill(Sensor(control, u"cmbOffLineSensorConnection", i),
         {u"Two wires dual", u"Two wires", u"Three wires", u"Four wires"});
    ui::ComboBox& types = Sensor(control, u"cmbOffLineSensorType", i);
    types.ResetContent();
    for (const CodePair& pair : kSensorTypes) types.AddString(pair.text);
  }
}

void ShowOffLineTrd(UserCntrl& control, const Reply& reply) {
  for (int k = 1; k <= 8; ++k) {
    const std::u16string n = com::FormatDecimal(k);
    SelectIfAny(control, Sensor(control, u"cmbOffLineSensorType", k - 1),
                CodeToText(kSensorTypes, reply.Number(u"SensorTypeTrd" + n)),
                reply.Value(u"SensorTypeTrd" + n));
    SelectIfAny(control, Sensor(control, u"cmbOffLineSensorConnection", k - 1),
                mEnumeration::SensorConnectionToText(reply.Number(u"SensorConnectionTrd" + n)),
                reply.Value(u"SensorConnectionTrd" + n));
    SelectIfAny(control, Sensor(control, u"cmbOffLineRJType", k - 1),
                mEnumeration::RJTypeToText(reply.Number(u"RJTypeTrd" + n)), reply.Value(u"RJTypeTrd" + n));
    ShowScale(control, reply, k, Sensor(control, u"cmbOffLineUnitOutput", k - 1));
  }
  for (int k = 9; k <= 10; ++k) {
    const std::u16string tag = u"MeasuredTypeTrd" + com::FormatDecimal(k);
    SelectIfAny(control, Sensor(control, u"cmbOffLineMeasuredType", k - 9),
                mEnumeration::MeasuredTypeToText(reply.Number(tag)), reply.Value(tag));
    ShowScale(control, reply, k, Sensor(control, u"cmbOffLineUnitOutputTRD", k - 9));
  }
}

Attributes EncodeOffLine(UserCntrl& control) {
  // Every value must be whole: the DTM stores the 36 values as its data set.
  Attributes attributes;
  const auto choice = [&control](const char16_t* array, int index,
                                 std::u16string (*toHex)(const std::u16string&),
                                 const std::u16string& label) {
    return Whole(Choice(control, Sensor(control, array, index), toHex, label), label);
  };
  const auto sensorTypeToHex = [](const std::u16string& text) { return TextToHex(kSensorTypes, text); };
  for (int k = 1; k <= 8; ++k) {
    const std::size_t first = 4 * static_cast<std::size_t>(k - 1);
    const std::u16string trd = u"Trd " + com::FormatDecimal(k);
    attributes[first] = choice(u"cmbOffLineSensorType", k - 1, sensorTypeToHex, trd + u" Sensor Type");
    attributes[first + 1] = choice(u"cmbOffLineSensorConnection", k - 1, mEnumeration::SensorConnectionToHex,
                                   trd + u" Sensor Connection");
    attributes[first + 2] = choice(u"cmbOffLineRJType", k - 1, mFunctions::RJTypeToHex, trd + u" RJ Type");
    attributes[first + 3] = Scale(control, k, Sensor(control, u"cmbOffLineUnitOutput", k - 1));
  }
  for (int k = 9; k <= 10; ++k) {
    const std::size_t first = 32 + 2 * static_cast<std::size_t>(k - 9);
    attributes[first] = choice(u"cmbOffLineMeasuredType", k - 9, mEnumeration::MeasuredTypeToHex,
                               u"Trd " + com::FormatDecimal(k) + u" Measured Type");
    attributes[first + 1] = Scale(control, k, Sensor(control, u"cmbOffLineUnitOutputTRD", k - 9));
  }
  return attributes;
}

}  // namespace krg60ui::pages
