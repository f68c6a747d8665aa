#include "krg60ui/pages/page_support.h"

#include "com/text.h"
#include "krg60ui/codecs/float_ieee.h"
#include "krg60ui/codecs/hex_text.h"
#include "krg60ui/codecs/units.h"

namespace krg60ui::pages {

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

std::u16string Number(const ui::Widget& box) {
  const auto hex = ModFloatIeee::FloatToHex(box.Text());
  if (!hex) throw RefusedValue{box.Name()};
  return *hex;
}

std::u16string Record(std::initializer_list<std::u16string> parts) {
  std::u16string record;
  for (const std::u16string& part : parts) {
    if (part.empty() || part == u"None") throw RefusedValue{u"record"};
    record += part;
  }
  return record;
}

std::u16string Required(const std::u16string& encoded, const std::u16string& field) {
  if (encoded.empty()) throw RefusedValue{field};
  return encoded;
}

std::u16string ScaleRecord(const ui::Widget& upper, const ui::Widget& lower, const ui::ComboBox& unit) {
  return Record({Number(upper), Number(lower), mAllUnits::UnitToHex(unit.Text()), u"00"});
}

WriteRequest Request(int code, std::initializer_list<std::u16string> values) {
  WriteRequest request{code, NoneAttributes()};
  std::size_t i = 0;
  for (const std::u16string& value : values) request.attributes[i++] = value;
  return request;
}

}  // namespace krg60ui::pages
