/*
 * Converts between numbers and hex text for the codecs, returning nullopt rather than a partial
 * value when reading meets a non-hex character.
 */
#include "krg60ui/codecs/hex_text.h"

#include "com/text.h"

namespace krg60ui {

std::u16string HexDigits(std::uint32_t value, int digits) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out(static_cast<std::size_t>(digits), u'0');
  // Filled from the right, so 0x3E9 in four digits becomes "03E9" and 0x1A3 in two becomes "A3".
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return out;
}

std::optional<std::uint8_t> ReadPair(const std::u16string& text, std::size_t offset) {
  if (offset >= text.size()) return std::nullopt;
  const int high = com::HexDigitValue(text[offset]);
  if (high < 0) return std::nullopt;
  // A lone last digit is the whole value, so "F" gives 15, not 240.
  if (offset + 1 == text.size()) return static_cast<std::uint8_t>(high);
  const int low = com::HexDigitValue(text[offset + 1]);
  if (low < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high * 16 + low);
}

std::optional<std::uint32_t> ParseHexNumber(const std::u16string& text) {
  // Eight digits fill 32 bits exactly, so the loop cannot overflow.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char16_t c : text) {
    const int digit = com::HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace krg60ui
