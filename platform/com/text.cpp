// Text helpers: UTF-8 conversion, decimal and hex parsing in the forms the device code needs.
#include "com/text.h"

#include <utf8.h>

#include <limits>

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

std::u16string_view TrimView(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::u16string FromUtf8(std::string_view utf8) {
  // Repair first so that the conversion itself can never throw.
  const std::string valid =
      utf8::is_valid(utf8.begin(), utf8.end()) ? std::string(utf8) : utf8::replace_invalid(utf8);
  return utf8::utf8to16(valid);
}

std::string ToUtf8(std::u16string_view text) {
  // utfcpp throws on unpaired surrogates; walk the units so that those become U+FFFD instead.
  std::string out;
  out.reserve(text.size());
  auto sink = std::back_inserter(out);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    std::uint32_t cp = c;
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      cp = 0xFFFD;
    }
    sink = utf8::append(static_cast<char32_t>(cp), sink);
  }
  return out;
}

std::int32_t ParseDecimalLenient(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Accumulate towards the limit of the sign so that INT32_MIN itself is reachable.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int64_t limit = negative ? kMax + 1 : kMax;
  std::int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - u'0');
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
  if (begin == end) return std::nullopt;
  // Magnitudes up to 2^63 fit an unsigned accumulator; anything larger is out of every range.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    const std::uint64_t digit = text[i] - u'0';
    if (magnitude > (kLimit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative && magnitude == kLimit) return std::nullopt;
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
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

std::optional<Bytes> HexToBytes(std::u16string_view hex) {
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

}  // namespace com
