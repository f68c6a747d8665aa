#include "krg60ui/codecs/float_ieee.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "com/text.h"

namespace krg60ui::mFunctions {
namespace {

// A pair read as far as its characters are hex digits: "1G" is 1, "G1" and a missing pair are 0.
std::uint8_t LenientPair(const std::u16string& text, std::size_t offset) {
  int value = 0;
  for (std::size_t i = offset; i < offset + 2 && i < text.size(); ++i) {
    const int digit = com::HexDigitValue(text[i]);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value);
}

// 2^exponent to 15 significant decimal digits, as the decoder has always passed its scale.
double PowerOfTwoTo15Digits(int exponent) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::ldexp(1.0, exponent));
  return std::strtod(buffer, nullptr);
}

}  // namespace

std::u16string ByteToBits(std::uint8_t byte) {
  std::u16string bits(8, u'0');
  for (int i = 0; i < 8; ++i)
    if (byte & (0x80 >> i)) bits[static_cast<std::size_t>(i)] = u'1';
  return bits;
}

double HexToFloat(const std::u16string& text) {
  if (text == u"00000000") return 0.0;
  std::u16string bits;
  for (std::size_t offset = 0; offset < 8; offset += 2) bits += ByteToBits(LenientPair(text, offset));
  int exponent = 0;
  for (std::size_t i = 1; i <= 8; ++i) exponent = exponent * 2 + (bits[i] - u'0');
  double fraction = 0.0;
  double weight = 0.5;
  for (std::size_t i = 9; i < 32; ++i, weight /= 2)
    if (bits[i] == u'1') fraction += weight;
  double scale = PowerOfTwoTo15Digits(exponent - 127);
  if (bits[0] == u'1') scale = -scale;
  return (1.0 + fraction) * scale;
}

}  // namespace krg60ui::mFunctions

namespace krg60ui::ModFloatIeee {
namespace {

constexpr std::uint64_t kIntegerLimit = 0x80000000u;  // 2^31: the integer part must stay below

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Reads a number as the integer part is read: leading blanks and a "+" skipped, then digits with
// blanks between them skipped, up to the first other character. With `decimalPoint`, a "." and
// the digits after it are a decimal fraction and the result is rounded half to even. nullopt when
// the number reaches 2^31.
std::optional<std::uint32_t> ReadNumber(const std::u16string& text, bool decimalPoint) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i < text.size() && text[i] == u'+') ++i;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == u' ') continue;
    if (!IsDigit(text[i])) break;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - u'0');
    if (value >= kIntegerLimit) return std::nullopt;
  }
  if (decimalPoint && i < text.size() && text[i] == u'.') {
    int first = -1;
    bool restNonZero = false;
    for (++i; i < text.size(); ++i) {
      if (text[i] == u' ') continue;
      if (!IsDigit(text[i])) break;
      if (first < 0)
        first = text[i] - u'0';
      else if (text[i] != u'0')
        restNonZero = true;
    }
    if (first > 5 || (first == 5 && (restNonZero || value % 2 == 1))) ++value;
    if (value >= kIntegerLimit) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

char16_t HexDigit(int value) {
  return u"0123456789ABCDEF"[value & 0xF];
}

char16_t NibbleToHex(const std::u16string& fourBits) {
  int value = 0;
  for (std::size_t i = 0; i < 4 && i < fourBits.size(); ++i) value = value * 2 + (fourBits[i] == u'1');
  return HexDigit(value);
}

std::u16string LongToBinary(std::int32_t value) {
  if (value <= 0) return u"0";
  std::u16string bits;
  for (; value > 0; value /= 2) bits.insert(bits.begin(), value % 2 ? u'1' : u'0');
  return bits;
}

std::optional<IntegerPart> IntegerPartToBinary(const std::u16string& unsignedText) {
  // Only the first ten characters are searched for the separator; a longer integer part is read as
  // one number with its fraction rounded away.
  const std::size_t searched = std::min<std::size_t>(unsignedText.size(), 10);
  for (std::size_t i = 0; i < searched; ++i) {
    if (unsignedText[i] != u'.' && unsignedText[i] != u',') continue;
    const auto value = ReadNumber(unsignedText.substr(0, i), false);
    if (!value) return std::nullopt;
    return IntegerPart{*value, unsignedText.substr(i + 1)};
  }
  const auto value = ReadNumber(unsignedText, true);
  if (!value) return std::nullopt;
  return IntegerPart{*value, std::nullopt};
}

std::optional<std::u16string> FractionToBinary(const std::u16string& digits) {
  std::size_t end = digits.size();
  while (end > 0 && digits[end - 1] == u' ') --end;
  std::vector<int> decimal;
  for (std::size_t i = 0; i < end; ++i) {
    if (!IsDigit(digits[i])) return std::nullopt;
    decimal.push_back(digits[i] - u'0');
  }
  // Exact decimal doubling: each doubling carries the next binary place out of the fraction.
  std::u16string bits;
  const auto isZero = [&decimal] {
    for (int d : decimal)
      if (d != 0) return false;
    return true;
  };
  while (!isZero() && bits.size() < 23) {
    int carry = 0;
    for (auto d = decimal.rbegin(); d != decimal.rend(); ++d) {
      const int doubled = *d * 2 + carry;
      *d = doubled % 10;
      carry = doubled / 10;
    }
    bits += carry ? u'1' : u'0';
  }
  return bits;
}

std::optional<Normalized> NormalizeBinary(const std::u16string& integerBits,
                                          const std::u16string& fractionBits) {
  const auto mantissaOf = [](std::u16string bits) {
    bits.resize(23, u'0');
    return bits;
  };
  const std::size_t leading = integerBits.find(u'1');
  int exponent = 0;
  std::u16string mantissa;
  if (leading != std::u16string::npos) {
    const std::u16string significant = integerBits.substr(leading);
    exponent = 126 + static_cast<int>(significant.size());
    mantissa = mantissaOf(significant.substr(1) + fractionBits);
  } else {
    const std::size_t first = fractionBits.find(u'1');
    if (first == std::u16string::npos) return std::nullopt;
    exponent = 127 - static_cast<int>(first + 1);
    mantissa = mantissaOf(fractionBits.substr(first + 1));
  }
  std::u16string exponentBits(8, u'0');
  for (int i = 7; i >= 0; --i, exponent /= 2)
    exponentBits[static_cast<std::size_t>(i)] = exponent % 2 ? u'1' : u'0';
  return Normalized{exponentBits, mantissa};
}

std::optional<std::u16string> FloatToHex(const std::u16string& text) {
  static constexpr std::array<std::u16string_view, 9> kZeroTexts = {
      u"0", u"0.0", u"0.00", u"0.000", u"0.0000", u"0,0", u"0,00", u"0,000", u"0,0000"};
  if (text.empty()) return u"None";
  for (std::u16string_view zero : kZeroTexts)
    if (text == zero) return u"00000000";
  const bool negative = text.front() == u'-';
  const auto integer = IntegerPartToBinary(negative ? text.substr(1) : text);
  if (!integer) return std::nullopt;
  std::u16string fractionBits;
  if (integer->fraction) {
    const auto bits = FractionToBinary(*integer->fraction);
    if (!bits) return std::nullopt;
    fractionBits = *bits;
  }
  const auto normalized =
      NormalizeBinary(LongToBinary(static_cast<std::int32_t>(integer->value)), fractionBits);
  if (!normalized) return u"00000000";
  const std::u16string bits = (negative ? u"1" : u"0") + normalized->exponent + normalized->mantissa;
  std::u16string hex;
  for (std::size_t i = 0; i < 32; i += 4) hex += NibbleToHex(bits.substr(i, 4));
  return hex;
}

}  // namespace krg60ui::ModFloatIeee
