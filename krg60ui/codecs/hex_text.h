// Small helpers of the value codecs: hex digits of a number, and reading hex pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace krg60ui {

// `value` as exactly `digits` upper-case hex digits (leading zeros; higher digits dropped).
std::u16string HexDigits(std::uint32_t value, int digits);
// The pair at `offset` (0-based) as the field parsers read it: two hex digits of either case, or one
// when it is the last character of the text. nullopt when missing or not hex.
std::optional<std::uint8_t> ReadPair(const std::u16string& text, std::size_t offset);
// The whole text as one hex number (either case), as a renderer reads a code; nullopt when empty,
// not hex or wider than 32 bits.
std::optional<std::uint32_t> ParseHexNumber(const std::u16string& text);

}  // namespace krg60ui
