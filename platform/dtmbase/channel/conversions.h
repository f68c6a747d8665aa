// The base library's strict conversions of texts that come from documents and drivers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/text.h"

namespace CConversions {

// Decimal digits only, 0 to 255. Raises CBaseException: an empty text, a sign, a blank or any other
// character (ERR_INVALID_XML), a value above 255 ("Value is out of range").
std::uint8_t to_byte(std::u16string_view text);

// Hex text, two digits per byte, either case, no separators. Raises CBaseException for an odd
// length or a character that is no hex digit.
com::Bytes to_byte_array(std::u16string_view hex);

}  // namespace CConversions
