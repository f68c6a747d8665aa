// Text helpers: UTF-8 conversion, decimal and hex parsing in the forms the device code needs.
#include "com/text.h"

#include <limits>

#include "xml/utf.h"

namespace com {

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
// The blanks _wtol skips (iswspace in the C locale).
bool IsCSpace(char16_t c) {
  return IsBlank(c) || c == u'\v' || c == u'\f';
}
bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// The result is a view into the caller's text, so it lives no longer than that text does. For
// all-blank text begin runs up to end, the second loop stops at once and the view is empty.
std::u16string_view TrimView(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// One conversion for the whole system: the XML layer's, which takes runs of ASCII at once.
std::u16string FromUtf8(std::string_view utf8) {
  return xml::detail::FromU8(utf8);
}

std::string ToUtf8(std::u16string_view text) {
  return xml::detail::ToU8(text);
}

std::int32_t ParseDecimalLenient(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  // A sign is consumed in either case, but negative is set only for a minus.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Accumulate towards the limit of the sign so that INT32_MIN itself is reachable.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int64_t limit = negative ? kMax + 1 : kMax;
  std::int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - u'0');
    // The value is below the limit before each step, so the product stays far inside 64 bits and
    // the test can follow the multiplication. "2147483650" stops at 2147483647, while
    // "-2147483650" stops at 2147483648 and is negated to INT32_MIN.
    if (value >= limit) {
      value = limit;  // saturated; the remaining digits cannot change it
      break;
    }
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int64_t> ParseDecimalStrict(std::u16string_view text, std::int64_t min, std::int64_t max) {
  text = TrimView(text);
  std::size_t begin = 0;
  const std::size_t end = text.size();
  bool negative = false;
  if (begin < end && (text[begin] == u'+' || text[begin] == u'-')) negative = text[begin++] == u'-';
  // Blank text and a sign on its own have no digits and are refused here, unlike in the lenient
  // parse, which gives 0.
  if (begin == end) return std::nullopt;
  // Magnitudes up to 2^63 fit an unsigned accumulator; anything larger is out of every range.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    const std::uint64_t digit = text[i] - u'0';
    // Tested before multiplying, so the accumulator never passes 2^63. At magnitude
    // 922337203685477580 a next digit 8 gives exactly 2^63 and passes, while a 9 lowers the
    // quotient to 922337203685477579 and is refused.
    if (magnitude > (kLimit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // 2^63 has a signed 64-bit counterpart only as a negative number.
  if (!negative && magnitude == kLimit) return std::nullopt;
  // Negating in unsigned arithmetic avoids signed overflow for INT64_MIN: 0 - 2^63 wraps to 2^63,
  // whose bits read as that minimum.
  const std::int64_t value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::u16string FormatDecimal(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string BytesToHex(const Bytes& bytes) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    // The high half goes first, so 0x0A becomes "0A".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

std::optional<Bytes> HexToBytes(std::u16string_view hex) {
  // Once this check has passed, each pair is complete and HexDigitValue cannot give -1 below.
  if (!IsWellFormedHex(hex)) return std::nullopt;
  Bytes out(hex.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::uint8_t>(HexDigitValue(hex[2 * i]) * 16 + HexDigitValue(hex[2 * i + 1]));
  return out;
}

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool IsWellFormedHex(std::u16string_view hex) {
  if (hex.size() % 2 != 0) return false;
  for (const char16_t c : hex)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

std::u16string Trim(std::u16string_view text) {
  return std::u16string(TrimView(text));
}

std::u16string Quoted(std::u16string_view value) {
  // Lengths count UTF-16 code units: 80 units are shown whole, 81 are cut to 80 and followed by
  // "(81 characters)".
  if (value.size() <= kQuotedLength) return u"'" + std::u16string(value) + u"'";
  return u"'" + std::u16string(value.substr(0, kQuotedLength)) + u"...' (" +
         FormatDecimal(static_cast<std::int64_t>(value.size())) + u" characters)";
}

}  // namespace com
