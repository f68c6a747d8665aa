#include "xml/utf.h"

#include <utf8.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace xml::detail {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
bool IsHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Length of the leading run of ASCII. Project files and stored payloads are megabytes of base64, so
// the run is tested eight bytes at a time: a word without a high bit holds eight ASCII bytes.
std::size_t AsciiPrefix(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t i = 0;
  for (std::uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & kHighBits) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}
}  // namespace

std::string ToU8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  auto sink = std::back_inserter(out);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A run of ASCII, most of every document, is one byte a unit, without the encoder.
    std::size_t end = i;
    while (end < text.size() && text[end] < 0x80) ++end;
    if (end > i) {
      const std::size_t at = out.size();
      out.resize(at + (end - i));
      for (std::size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(text[k]);
      i = end - 1;
      continue;
    }
    char32_t cp = text[i];
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      cp = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHigh(text[i]) || IsLow(text[i])) {
      cp = kReplacement;
    }
    utf8::append(cp, sink);
  }
  return out;
}

std::u16string FromU8(std::string_view text) {
  // Plain ASCII, most of every document, is copied unit by unit without the decoder.
  if (AsciiPrefix(text) == text.size()) return std::u16string(text.begin(), text.end());
  std::u16string out;
  out.reserve(text.size());
  if (utf8::is_valid(text.begin(), text.end())) {
    utf8::utf8to16(text.begin(), text.end(), std::back_inserter(out));
  } else {
    // Character references can produce surrogate code points, which are not valid UTF-8.
    std::string clean;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(clean), kReplacement);
    utf8::utf8to16(clean.begin(), clean.end(), std::back_inserter(out));
  }
  return out;
}

bool IsWellFormedU8(std::string_view text) {
  // Everything before the first non-ASCII byte is whole characters, so the check starts there.
  return utf8::is_valid(text.begin() + static_cast<std::ptrdiff_t>(AsciiPrefix(text)), text.end());
}

std::string WellFormedU8(std::string text) {
  if (IsWellFormedU8(text)) return text;  // moved, not copied: it may be megabytes
  return ToU8(FromU8(text));
}

std::optional<std::size_t> FirstInvalidCharacter(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
      ++i;
    else if (IsHigh(text[i]) || IsLow(text[i]) || text[i] == 0)
      return i;
  }
  return std::nullopt;
}

std::size_t Utf16Offset(std::string_view utf8, std::size_t bytes) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < bytes && i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;  // a 4-byte sequence is a surrogate pair
  }
  return units;
}

}  // namespace xml::detail
