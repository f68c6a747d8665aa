// A fixed list of pairs of a number and a text, the form of every enumeration codec.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "krg60ui/codecs/hex_text.h"

namespace krg60ui {

struct CodePair {
  std::int32_t code;
  const char16_t* text;
};
using CodeTable = std::initializer_list<CodePair>;

// The text of the pair whose number equals `code` (no masking); `otherwise` when none.
inline std::u16string CodeToText(CodeTable table, std::int32_t code, const char16_t* otherwise = u"") {
  for (const CodePair& pair : table)
    if (pair.code == code) return pair.text;
  return otherwise;
}

// The number of the first pair whose text equals `text` exactly, as `digits` hex digits; empty
// when none.
inline std::u16string TextToHex(CodeTable table, const std::u16string& text, int digits = 2) {
  for (const CodePair& pair : table)
    if (text == pair.text) return HexDigits(static_cast<std::uint32_t>(pair.code), digits);
  return {};
}

}  // namespace krg60ui
