/*
 * Moves values between the DTM's named items and the text the views show, and parses decimal
 * numbers strictly.
 */
#include "interfaceui/common/item_text.h"

#include <cstdint>
#include <stdexcept>

namespace interfaceui {

std::u16string VariantText(const com::Variant& value) {
  return value.ToText();
}

com::Variant GetItemValue(IDTMBaseServices& services, const std::u16string& name) {
  com::Variant value;
  services.GetItem(name, &value);
  return value;
}

void SetItemText(IDTMBaseServices& services, const std::u16string& name, const std::u16string& text) {
  VARIANT_BOOL result = VARIANT_FALSE;
  services.SetItem(name, com::Variant::Bstr(text), &result);
}

int StrictDecimal(const std::u16string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i == text.size()) throw std::invalid_argument("Input is empty");
  bool negative = false;
  if (text[i] == u'+' || text[i] == u'-') negative = text[i++] == u'-';
  // A sign alone, as in "-", is a format error, not empty input.
  if (i == text.size()) throw std::invalid_argument("Input format is not valid");
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') throw std::invalid_argument("Input format is not valid");
    value = value * 10 + (text[i] - u'0');
    // Tested after each digit, so `value` cannot overflow 64 bits however long the text is. The
    // limit is 2147483648, one above INT32_MAX, because "-2147483648" is valid; without the minus
    // sign that number passes here and is refused below.
    if (value > std::int64_t{INT32_MAX} + 1) throw std::out_of_range("Value is out of range");
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) throw std::out_of_range("Value is out of range");
  return static_cast<int>(value);
}

}  // namespace interfaceui
