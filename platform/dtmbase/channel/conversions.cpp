/*
 * Turns document text into numbers and bytes, raising ERR_INVALID_XML on bad input instead of
 * returning a partial or default result.
 */
#include "dtmbase/channel/conversions.h"

#include "com/errors.h"
#include "com/text.h"

namespace CConversions {

std::uint8_t to_byte(std::u16string_view text) {
  if (text.empty()) THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Value is empty");
  unsigned value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Value is not a decimal number");
    value = value * 10 + static_cast<unsigned>(c - u'0');
    // Tested after each digit, so value never passes 2559 and a long text cannot overflow it:
    // "256" reaches 25, then raises at 256.
    if (value > 255) THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Value is out of range");
  }
  return static_cast<std::uint8_t>(value);
}

com::Bytes to_byte_array(std::u16string_view hex) {
  auto bytes = com::HexToBytes(hex);
  if (!bytes) THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Not hex text of whole bytes: " + com::Quoted(hex));
  return std::move(*bytes);
}

}  // namespace CConversions
