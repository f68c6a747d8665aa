// IEEE-754 single precision as the device carries it, eight hex digits most significant byte
// first. The encoder reproduces the device family's bit-text conversion exactly (it truncates and
// has a limited range), since its bytes are what reaches the device.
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

// A typed decimal ("." or "," as separator, optional leading "-") as eight upper-case hex digits;
// "None" for the empty text. nullopt when the integer part is 2^31 or more, or the fraction holds
// anything but digits (trailing blanks aside).
std::optional<std::u16string> FloatToHex(const std::u16string& text);

// The steps of FloatToHex.
struct IntegerPart {
  std::uint32_t value = 0;                 // n
  std::optional<std::u16string> fraction;  // digits after the separator, when one was found
};
std::optional<IntegerPart> IntegerPartToBinary(const std::u16string& unsignedText);
std::u16string LongToBinary(std::int32_t value);
// nullopt when the fraction digits are not all decimal digits.
std::optional<std::u16string> FractionToBinary(const std::u16string& digits);
struct Normalized {
  std::u16string exponent;  // eight bit characters
  std::u16string mantissa;  // 23 bit characters
};
// nullopt when no bit is 1 (the value encodes as zero).
std::optional<Normalized> NormalizeBinary(const std::u16string& integerBits,
                                          const std::u16string& fractionBits);
char16_t NibbleToHex(const std::u16string& fourBits);
char16_t HexDigit(int value);

}  // namespace krg60ui::ModFloatIeee
