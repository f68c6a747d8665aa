// Wide text as BSTR carries it: UTF-16 code units. Number, hex and UTF-8 helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com {

using Bytes = std::vector<std::uint8_t>;

// UTF-8 <-> UTF-16. Invalid input is replaced by U+FFFD rather than thrown.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);

// Decimal parse in the lenient form the device code uses (as _wtol): leading blanks, an optional
// sign, then digits up to the first non-digit; no digits gives 0; saturates at the 32-bit limits.
std::int32_t ParseDecimalLenient(std::u16string_view text);
// Strict decimal parse for outside input: optional blanks around, optional sign, digits only,
// within [min, max]; otherwise nullopt.
std::optional<std::int64_t> ParseDecimalStrict(std::u16string_view text, std::int64_t min, std::int64_t max);
std::u16string FormatDecimal(std::int64_t value);

// Bytes as upper-case hex text, two digits per byte ("0A1F").
std::u16string BytesToHex(const Bytes& bytes);
// Strict: even length and hex digits only (either case); otherwise nullopt. "" gives an empty vector.
std::optional<Bytes> HexToBytes(std::u16string_view hex);
bool IsWellFormedHex(std::u16string_view hex);
// 0..15 for a hex digit of either case, -1 otherwise.
int HexDigitValue(char16_t c);

// Removes leading and trailing blanks (space, tab, CR, LF).
std::u16string Trim(std::u16string_view text);

// A value quoted for a message: whole up to kQuotedLength characters ("'0102'"), else its first
// kQuotedLength characters and its length ("'0102...' (10000 characters)"), so that a huge value
// cannot flood a message or the log.
inline constexpr std::size_t kQuotedLength = 80;
std::u16string Quoted(std::u16string_view value);

}  // namespace com

// u"..." literals are the natural way to write texts; this helper makes a UTF-8 view for messages.
inline std::string Narrow(std::u16string_view text) {
  return com::ToUtf8(text);
}
