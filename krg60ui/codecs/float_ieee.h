// IEEE-754 single precision as the device carries it, eight hex digits most significant byte
// first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace krg60ui::mFunctions {

// Decodes eight hex digits with the normal-number formula for every pattern (no zero, denormal,
// infinity or NaN reading), the power of two taken to 15 significant digits; "00000000" is 0.
// Never fails: unreadable pairs read as far as they are hex digits.
double HexToFloat(const std::u16string& text);
// The eight bit characters of a byte, most significant first.
std::u16string ByteToBits(std::uint8_t byte);

}  // namespace krg60ui::mFunctions

namespace krg60ui::ModFloatIeee {

// A typed decimal as eight upper-case hex digits; "None" for an empty (or blank) text. Blanks
// around the number are ignored; the number is an optional sign, digits with "." or "," as the
// decimal separator, and an optional exponent ("3.4E38"). Anything else, and a magnitude beyond the
// largest single, gives nullopt. The result is the nearest single (ties to even); a value too small
// for a normal single (other than zero) gives nullopt rather than a silent zero.
std::optional<std::u16string> FloatToHex(const std::u16string& text);

// The typed number, read as FloatToHex reads it.
struct Decimal {
  bool negative = false;
  std::u16string integer;   // digits before the point, without leading zeros
  std::u16string fraction;  // digits after it
};
// nullopt when the text is no number as FloatToHex describes.
std::optional<Decimal> ParseDecimal(const std::u16string& text);
char16_t HexDigit(int value);

}  // namespace krg60ui::ModFloatIeee
