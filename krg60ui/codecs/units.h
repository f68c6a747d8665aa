// PROFIBUS PA unit codes as the pages show them and write them back (module mAllUnits).
#pragma once

#include <cstdint>
#include <string>

namespace krg60ui::mAllUnits {

// The unit text of a code; the empty text for a code the table does not know.
std::u16string UnitToText(std::int32_t code);
// The code of a unit text as four upper-case hex digits ("03E9" for "°C"); where several codes
// carry the text, the lowest. The empty text when no row matches exactly.
std::u16string UnitToHex(const std::u16string& text);

}  // namespace krg60ui::mAllUnits
