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

// The EU 100% and EU 0% boxes of inputs 1..10.
constexpr int kScaleBoxes[10][2] = {{64, 63}, {65, 66}, {67, 68}, {69, 70}, {71, 72},
                                    {73, 74}, {75, 76}, {77, 78}, {79, 80}, {82, 81}};

std::u16string Member(const char16_t* array, int index) {
  return array + (u"(" + com::FormatDecimal(index) + u")");
}

ui::ComboBox& Sensor(UserCntrl& c, const char16_t* array, int index) {
  return c.Combo(Member(array, index));
}

// Selects the entry of the value and keeps its bytes. A code the list has no entry for shows no
// entry rather than one the data set does not hold, and its bytes are kept all the same, so that an
// unchanged save stores the value as it is.
void ShowCode(UserCntrl& control, ui::ComboBox& list, const std::u16string& text,
              const std::u16string& value) {
  if (!text.empty() && list.FindExact(text) != ui::ComboBox::kNone) {
    Select(list, text);
    Loaded(list);
  } else {
    list.SetCurSel(ui::ComboBox::kNone);
  }
  Keep(control, list, value);
}

// Runs the renderer of one field: the other fields of the page are still shown when it fails. A field
// it could not fill (a missing tag, a value that is no number) keeps no bytes, so a save refuses it.
template <class Show>
void Guarded(Show&& show) {
  try {
    show();
  } catch (const RenderEnd&) {
  }
}

void ShowScale(UserCntrl& control, const Reply& reply, int input, ui::ComboBox& unitList) {
  ui::Edit& upper = control.Txt(kScaleBoxes[input - 1][0]);
  ui::Edit& lower = control.Txt(kScaleBoxes[input - 1][1]);
  ShowScaleRecord(control, reply.Value(u"ScaleOutTrd" + com::FormatDecimal(input)), upper, lower, unitList);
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

// The data set as the reply gives it, field by field.
void ShowDataSet(UserCntrl& control, const Reply& reply) {
  const auto choice = [&control, &reply](ui::ComboBox& list, std::u16string (*toText)(std::int32_t),
                                         const std::u16string& tag) {
    Guarded([&] { ShowCode(control, list, toText(reply.Number(tag)), reply.Value(tag)); });
  };
  for (int k = 1; k <= 8; ++k) {
    const std::u16string n = com::FormatDecimal(k);
    choice(Sensor(control, u"cmbOffLineSensorType", k - 1), mEnumeration::SensorTypeToText,
           u"SensorTypeTrd" + n);
    choice(Sensor(control, u"cmbOffLineSensorConnection", k - 1), mEnumeration::SensorConnectionToText,
           u"SensorConnectionTrd" + n);
    choice(Sensor(control, u"cmbOffLineRJType", k - 1), mEnumeration::RJTypeToText, u"RJTypeTrd" + n);
    Guarded([&] { ShowScale(control, reply, k, Sensor(control, u"cmbOffLineUnitOutput", k - 1)); });
  }
  for (int k = 9; k <= 10; ++k) {
    choice(Sensor(control, u"cmbOffLineMeasuredType", k - 9), mEnumeration::MeasuredTypeToText,
           u"MeasuredTypeTrd" + com::FormatDecimal(k));
    Guarded([&] { ShowScale(control, reply, k, Sensor(control, u"cmbOffLineUnitOutputTRD", k - 9)); });
  }
}

// A field the user changed and has not saved: it shows other than what the last save stored from it
// or, with no save since the last reply, other than what the data set gave it (a field no data set
// has filled yet was given the empty text). After a save the text the data set gave before it is no
// edit's measure: the user may have typed it again to undo what was saved.
struct UnsavedEdit {
  ui::Widget* field;
  std::u16string text;
};

std::vector<UnsavedEdit> UnsavedEdits(const UserCntrl& control) {
  std::vector<UnsavedEdit> edits;
  for (ui::Widget* field : control.offLineFields) {
    const std::u16string text = field->Text();
    // A user picks an entry of a list and cannot pick none: a list showing none was not changed.
    if (text.empty() && dynamic_cast<const ui::ComboBox*>(field)) continue;
    const auto saved = control.offLineSaved.find(field);
    const auto kept = control.readBack.find(field);
    const std::u16string given = saved != control.offLineSaved.end() ? saved->second
                                 : kept != control.readBack.end()    ? kept->second.shown
                                                                     : std::u16string();
    if (text == given) continue;
    edits.push_back({field, text});
  }
  return edits;
}

// Shows the user's text again over what the data set gave, marked as changed. The bytes kept are the
// new data set's, so a save encodes the field from its text and every other field as stored now.
void Restore(const UnsavedEdit& edit) {
  if (auto* list = dynamic_cast<ui::ComboBox*>(edit.field))
    list->SetCurSel(list->FindExact(edit.text));
  else
    edit.field->SetText(edit.text);
  edit.field->SetBackColor(kPendingEditColour);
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
    for (const CodePair& pair : kSensorListTypes) types.AddString(pair.text);
  }
}

void ShowOffLineTrd(UserCntrl& control, const Reply& reply) {
  // Every data-set reply reaches every control (another control's read or save, an import, an
  // upload): the user's unsaved edits stay on the page, so neither this reply nor the save after it
  // drops them unseen.
  const std::vector<UnsavedEdit> edits = UnsavedEdits(control);
  control.offLineSaved.clear();  // from here on the data set shown tells what a field was given
  ShowDataSet(control, reply);
  for (const UnsavedEdit& edit : edits) Restore(edit);
}

Attributes EncodeOffLine(UserCntrl& control) {
  // Every value must be whole: the DTM stores the 36 values as its data set.
  Attributes attributes;
  const auto choice = [&control](const char16_t* array, int index,
                                 std::u16string (*toHex)(const std::u16string&),
                                 const std::u16string& label) {
    return Whole(Choice(control, Sensor(control, array, index), toHex, label), label);
  };
  for (int k = 1; k <= 8; ++k) {
    const std::size_t first = 4 * static_cast<std::size_t>(k - 1);
    const std::u16string trd = u"Trd " + com::FormatDecimal(k);
    attributes[first] =
        choice(u"cmbOffLineSensorType", k - 1, mEnumeration::SensorTypeToHex, trd + u" Sensor Type");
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
