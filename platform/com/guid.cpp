// GUID parsing, formatting and generation.
#include "com/guid.h"

#include <random>

#include "com/text.h"

namespace com {

namespace {

// Reads `len` hex digits at `pos`; nullopt when any is not a hex digit.
std::optional<std::uint32_t> Field(std::u16string_view s, std::size_t pos, std::size_t len) {
  // The caller guarantees that pos + len lies within the text. Up to 8 digits fit into the 32
  // bits.
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < len; ++i) {
    const int d = HexDigitValue(s[pos + i]);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// Byte offsets of data4 in the bare form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
constexpr std::size_t kData4Offsets[8] = {19, 21, 24, 26, 28, 30, 32, 34};

}  // namespace

std::optional<GUID> GUID::Parse(std::u16string_view text) {
  // 38 is the bare length of 36 plus two braces. Once they are stripped, both forms pass through
  // the same checks.
  if (text.size() == 38) {
    if (text.front() != u'{' || text.back() != u'}') return std::nullopt;
    text = text.substr(1, 36);
  }
  // The length is compared first, so the indexing after it and in Field stays inside the text.
  if (text.size() != 36 || text[8] != u'-' || text[13] != u'-' || text[18] != u'-' || text[23] != u'-')
    return std::nullopt;
  GUID g;
  const auto d1 = Field(text, 0, 8), d2 = Field(text, 9, 4), d3 = Field(text, 14, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  g.data1 = *d1;
  g.data2 = static_cast<std::uint16_t>(*d2);
  g.data3 = static_cast<std::uint16_t>(*d3);
  for (std::size_t i = 0; i < 8; ++i) {
    // A hyphen in a wrong place is no hex digit and fails here. Two digits give at most 0xFF, so
    // the cast below loses nothing.
    const auto b = Field(text, kData4Offsets[i], 2);
    if (!b) return std::nullopt;
    g.data4[i] = static_cast<std::uint8_t>(*b);
  }
  return g;
}

GUID GUID::New() {
  // One engine per thread: random_device is not required to be safe for concurrent use.
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  const std::uint64_t high = engine(), low = engine();
  GUID g;
  g.data1 = static_cast<std::uint32_t>(high >> 32);
  g.data2 = static_cast<std::uint16_t>(high >> 16);
  // Keeps the low 12 bits and sets the top digit to 4: 0xABCD becomes 0x4BCD.
  g.data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x4000);  // version 4
  // Takes the highest byte first, with shifts from 56 down to 0.
  for (std::size_t i = 0; i < 8; ++i) g.data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF, so this byte's first
  // digit is 8, 9, A or B.
  g.data4[0] = static_cast<std::uint8_t>((g.data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

std::u16string GUID::ToString(bool braces) const {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  auto put = [&out](std::uint32_t value, int digits) {
    // Starts at the highest digit and keeps leading zeros, which the fixed layout needs: 0x1A with
    // 4 digits gives "001A".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
  };
  if (braces) out.push_back(u'{');
  put(data1, 8);
  out.push_back(u'-');
  put(data2, 4);
  out.push_back(u'-');
  put(data3, 4);
  out.push_back(u'-');
  // The first two bytes of data4 form a group of their own; the other six follow the last hyphen.
  put(data4[0], 2);
  put(data4[1], 2);
  out.push_back(u'-');
  for (std::size_t i = 2; i < 8; ++i) put(data4[i], 2);
  if (braces) out.push_back(u'}');
  return out;
}

}  // namespace com
