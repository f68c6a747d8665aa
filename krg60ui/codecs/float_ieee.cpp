#include "krg60ui/codecs/float_ieee.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool AllDigits(std::u16string_view text) {
  for (char16_t c : text)
    if (!IsDigit(c)) return false;
  return true;
}

// The largest power of ten a typed exponent may move the point by: far beyond the single range.
constexpr int kExponentLimit = 60;

}  // namespace

std::optional<Decimal> ParseDecimal(const std::u16string& text) {
  const std::u16string trimmed = com::Trim(text);
  std::u16string_view rest = trimmed;
  Decimal number;
  if (!rest.empty() && (rest.front() == u'-' || rest.front() == u'+')) {
    number.negative = rest.front() == u'-';
    rest.remove_prefix(1);
  }
  int exponent = 0;
  const std::size_t e = rest.find_first_of(u"eE");
  if (e != std::u16string_view::npos) {
    std::u16string_view power = rest.substr(e + 1);
    rest = rest.substr(0, e);
    const bool down = !power.empty() && power.front() == u'-';
    if (!power.empty() && (power.front() == u'-' || power.front() == u'+')) power.remove_prefix(1);
    if (power.empty() || power.size() > 3 || !AllDigits(power)) return std::nullopt;
    for (char16_t c : power) exponent = exponent * 10 + (c - u'0');
    if (exponent > kExponentLimit) return std::nullopt;
    if (down) exponent = -exponent;
  }
  const std::size_t point = rest.find_first_of(u".,");
  std::u16string integer(rest.substr(0, point));
  std::u16string fraction(point == std::u16string_view::npos ? std::u16string_view()
                                                             : rest.substr(point + 1));
  if ((integer.empty() && fraction.empty()) || !AllDigits(integer) || !AllDigits(fraction))
    return std::nullopt;
  // The exponent moves the decimal point.
  for (; exponent > 0; --exponent) {
    integer += fraction.empty() ? u'0' : fraction.front();
    if (!fraction.empty()) fraction.erase(0, 1);
  }
  for (; exponent < 0; ++exponent) {
    fraction.insert(fraction.begin(), integer.empty() ? u'0' : integer.back());
    if (!integer.empty()) integer.pop_back();
  }
  const std::size_t first = integer.find_first_not_of(u'0');
  number.integer = first == std::u16string::npos ? u"" : integer.substr(first);
  number.fraction = fraction;
  return number;
}

char16_t HexDigit(int value) {
  return u"0123456789ABCDEF"[value & 0xF];
}

std::optional<std::u16string> FloatToHex(const std::u16string& text) {
  if (com::Trim(text).empty()) return u"None";
  const auto number = ParseDecimal(text);
  if (!number) return std::nullopt;
  if (number->integer.empty() && number->fraction.find_first_not_of(u'0') == std::u16string::npos)
    return u"00000000";  // zero, whatever its sign
  // The nearest single to the typed decimal (ties to even): what the user typed, not a cut value.
  std::string ascii = number->negative ? "-" : "";
  ascii += com::ToUtf8(number->integer.empty() ? u"0" : number->integer);
  if (!number->fraction.empty()) ascii += "." + com::ToUtf8(number->fraction);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // Beyond the single range, or so small that only zero or a denormal is left: refused.
  if (error != std::errc{} || end != ascii.data() + ascii.size() || !std::isnormal(value))
    return std::nullopt;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::u16string hex;
  for (int shift = 28; shift >= 0; shift -= 4) hex += HexDigit(static_cast<int>(bits >> shift));
  return hex;
}

}  // namespace krg60ui::ModFloatIeee
