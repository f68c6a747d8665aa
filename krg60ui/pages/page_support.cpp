#include "krg60ui/pages/page_support.h"

#include "com/text.h"
#include "krg60ui/codecs/fields.h"
#include "krg60ui/codecs/float_ieee.h"
#include "krg60ui/codecs/hex_text.h"
#include "krg60ui/codecs/units.h"

namespace krg60ui::pages {
namespace {

// Refuses a field that shows an earlier answer while a read of it is out: the device may hold other
// bytes by now. So is one whose parameter the DTM wrote since its answer (a download, another
// control's write), when no read of it is out.
void RefuseWhileReadAgain(const UserCntrl& control, const ui::Widget& field, const std::u16string& label) {
  const UserCntrl::PendingRead* read = control.ReadingAgain(field);
  if (read)
    throw RefusedValue{label, read->mayNotCome
                                  ? u"could not be read again from the device: open the page again"
                                  : u"is still being read from the device"};
  const UserCntrl::ReadBack* kept = control.KeptFor(field);
  if (kept && kept->stale)
    throw RefusedValue{label, u"was written to the device since it was read: open the page again"};
}

}  // namespace

Reply::Reply(const std::u16string& text) {
  if (!document_.LoadXml(text)) throw RenderEnd{};
}

std::u16string Reply::Value(const std::u16string& tag) const {
  const xml::Node element = document_.SelectSingleNode(u"//*[@tag=" + xml::XPathLiteral(tag) + u"]");
  if (!element) throw RenderEnd{};
  const auto value = element.GetAttribute(u"value");
  if (!value) throw RenderEnd{};
  return *value;
}

std::int32_t Reply::Number(const std::u16string& tag) const {
  const auto number = ParseHexNumber(Value(tag));
  if (!number) throw RenderEnd{};
  return static_cast<std::int32_t>(*number);
}

void Select(ui::ComboBox& list, const std::u16string& text) {
  const int index = list.FindExact(text);
  if (text.empty() || index == ui::ComboBox::kNone) throw RenderEnd{};
  list.SetListIndex(index);
}

void Loaded(ui::Widget& field) {
  field.SetBackColor(kLoadedColour);
}

void Fill(ui::ComboBox& list, std::initializer_list<const char16_t*> entries) {
  list.ResetContent();
  for (const char16_t* entry : entries) list.AddString(entry);
}

void Keep(UserCntrl& control, const ui::Widget& field, const std::u16string& bytes) {
  control.readBack[&field] = {field.Text(),           bytes, control.answerBlock,     false,
                              control.LastReadSent(), false, control.answerGeneration};
  if (control.answerCode == 0) return;
  control.fieldsOfAnswer[control.answerCode].insert(&field);
  control.filledByAnswer.insert(&field);
}

void RenderAnswer(UserCntrl& control, long code, const std::function<void()>& render) {
  control.answerCode = code;
  control.filledByAnswer.clear();
  try {
    render();
  } catch (...) {
    // The renderer ends here; the fields filled so far keep their new values.
  }
  for (const ui::Widget* field : control.fieldsOfAnswer[code]) {
    if (control.filledByAnswer.contains(field)) continue;
    const auto found = control.readBack.find(field);
    if (found != control.readBack.end()) found->second = {field->Text(), {}, found->second.block, true};
  }
  control.answerCode = 0;
  control.filledByAnswer.clear();
}

void Forget(UserCntrl& control, const ui::Widget& field) {
  control.readBack.erase(&field);
  control.typed.erase(&field);
}

std::optional<std::u16string> KeptBytes(const UserCntrl& control, const ui::Widget& field) {
  const UserCntrl::ReadBack* kept = control.KeptFor(field);
  if (!kept) return std::nullopt;
  return kept->bytes;
}

std::optional<std::u16string> Kept(const UserCntrl& control, const ui::Widget& field,
                                   const std::u16string& label) {
  const UserCntrl::ReadBack* kept = control.KeptFor(field);
  // A field the user changed goes as typed, whatever it shows.
  if (!kept || kept->shown != field.Text() || control.TypedFor(field)) return std::nullopt;
  if (kept->unread) throw RefusedValue{label, u"could not be shown from the last answer"};
  RefuseWhileReadAgain(control, field, label);
  control.keptFields.push_back({&field, label, kept->generation});
  return kept->bytes.empty() ? u"None" : kept->bytes;
}

void NoteWritten(const UserCntrl& control, const ui::Widget& field, const std::u16string& label,
                 const std::u16string& sent) {
  // An emptied field is written as nothing.
  if (sent == u"None") return;
  // Bytes written over since they were read tell nothing of what this write changes.
  const UserCntrl::ReadBack* kept = control.KeptFor(field);
  control.writtenFields.push_back(
      {&field, label, kept && !kept->stale ? kept->bytes : u"", sent, field.Text()});
}

std::u16string Digits(const std::u16string& value, std::size_t offset, std::size_t count) {
  return offset >= value.size() ? std::u16string() : value.substr(offset, count);
}

std::u16string Number(const UserCntrl& control, const ui::Widget& box, const std::u16string& label) {
  if (const auto kept = Kept(control, box, label)) return *kept;
  const auto hex = ModFloatIeee::FloatToHex(box.Text());
  if (!hex) throw RefusedValue{label, u"\"" + box.Text() + u"\" is no number (up to 3.4E38)"};
  NoteWritten(control, box, label, *hex);
  return *hex;
}

std::u16string Choice(const UserCntrl& control, const ui::ComboBox& list,
                      std::u16string (*toHex)(const std::u16string&), const std::u16string& label) {
  if (const auto kept = Kept(control, list, label)) return *kept;
  std::u16string encoded = Required(toHex(list.Text()), label);
  NoteWritten(control, list, label, encoded);
  return encoded;
}

std::u16string Record(std::initializer_list<std::u16string> parts, const std::u16string& label) {
  const auto missing = [](const std::u16string& part) { return part.empty() || part == u"None"; };
  std::u16string record;
  std::size_t missed = 0;
  for (const std::u16string& part : parts) {
    if (missing(part))
      ++missed;
    else
      record += part;
  }
  if (missed == parts.size()) return u"None";
  if (missed > 0) throw RefusedValue{label, u"needs every one of its values"};
  return record;
}

std::u16string Required(const std::u16string& encoded, const std::u16string& field) {
  if (encoded.empty()) throw RefusedValue{field, u"has nothing chosen"};
  return encoded;
}

std::u16string DeviceString(const std::u16string& text, const std::u16string& label) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (mFunctions::IsVisibleCharacter(text[i])) continue;
    // A character beyond 16 bits is named whole, both of its code units.
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size();
    throw RefusedValue{
        label, u"holds \"" + text.substr(i, pair ? 2 : 1) + u"\", a character the device cannot store"};
  }
  return mFunctions::VisibleStringToHex(text);
}

std::u16string ScaleRecord(const UserCntrl& control, const ui::Widget& upper, const ui::Widget& lower,
                           const ui::ComboBox& unit, const std::u16string& label, bool pointByte) {
  std::u16string unitPart;
  if (const auto kept = Kept(control, unit, label + u" unit")) {
    unitPart = *kept;
  } else {
    const std::u16string code = mAllUnits::UnitToHex(unit.Text());
    if (code.empty()) throw RefusedValue{label + u" unit", u"has nothing chosen"};
    // The record goes with the length the device answered: its decimal point stays where it has
    // one, and none is added where it has none.
    const auto answered = KeptBytes(control, unit);
    if (answered && !answered->empty()) RefuseWhileReadAgain(control, unit, label + u" unit");
    if (answered && !answered->empty())
      unitPart = code + Digits(*answered, 4, 2);
    else
      unitPart = code + (pointByte ? u"00" : u"");
    NoteWritten(control, unit, label + u" unit", unitPart);
  }
  return Record(
      {Number(control, upper, label + u" EU 100%"), Number(control, lower, label + u" EU 0%"), unitPart},
      label);
}

void ShowUnit(ui::ComboBox& list, std::int32_t code) {
  const std::u16string text = code < 0 ? u"" : mAllUnits::UnitToText(code);
  // A unit the list showed before must not stand beside the values of another record.
  if (text.empty()) {
    list.SetCurSel(ui::ComboBox::kNone);
    throw RenderEnd{};
  }
  if (list.FindExact(text) == ui::ComboBox::kNone) list.AddString(text);
  Select(list, text);
}

void ShowScaleRecord(UserCntrl& control, const std::u16string& value, ui::Widget& upper, ui::Widget& lower,
                     ui::ComboBox& unit) {
  std::int32_t code = -1;
  mFunctions::DisplayScaling(value, upper, lower, code);
  Keep(control, upper, Digits(value, 0, 8));
  Keep(control, lower, Digits(value, 8, 8));
  // A record the DTM could not read leaves the unit unchosen; it is written as nothing.
  if (value.empty()) {
    unit.SetCurSel(ui::ComboBox::kNone);
    Keep(control, unit, value);
    return;
  }
  // A unit code without a text leaves the list without bytes; what the user picked is not dropped.
  control.readBack.erase(&unit);
  ShowUnit(unit, code);
  // The unit list keeps the unit and the decimal point.
  Keep(control, unit, Digits(value, 16, 6));
}

WriteRequest Request(int code, std::initializer_list<std::u16string> values) {
  WriteRequest request{code, NoneAttributes()};
  std::size_t i = 0;
  for (const std::u16string& value : values) request.attributes[i++] = value;
  return request;
}

}  // namespace krg60ui::pages
