/*
 * Decodes device records, held as text of hex digits, into numbers and box texts, and encodes
 * choices and typed text back into digits. The decoders read pair by pair at fixed offsets and
 * report no failure, so callers must give number outputs a meaningful value beforehand. The
 * encoders search tables, largely the ones mEnumeration shows texts from, so a shown text finds
 * its code again. Only the Display functions touch widgets, and nothing is remembered between
 * calls.
 */
#include "krg60ui/codecs/fields.h"

#include <cstdio>
#include <optional>

#include "com/text.h"
#include "krg60ui/codecs/code_table.h"
#include "krg60ui/codecs/float_ieee.h"
#include "ui/widget.h"

namespace krg60ui::mFunctions {
namespace {

// DecPointToText uses a list of its own in enumeration.cpp. Keep the two equal, or a text shown
// there will not encode here.
constexpr CodePair kDecPoints[] = {{1, u"1"}, {2, u"2"}, {3, u"3"}, {4, u"4"}};

// `count` pairs from `offset` as one big-endian number; nullopt at the first unreadable pair.
std::optional<std::uint32_t> ReadPairs(const std::u16string& text, std::size_t offset, int count) {
  // Holds four pairs at most; a fifth would push the first out. "0102" gives 1 * 256 + 2 = 258.
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const auto pair = ReadPair(text, offset + 2 * static_cast<std::size_t>(i));
    if (!pair) return std::nullopt;
    value = value * 256 + *pair;
  }
  return value;
}

// std::u16string::substr throws when the offset lies past the end; a short record gives the empty
// text here instead.
std::u16string Substr(const std::u16string& text, std::size_t offset, std::size_t count) {
  return offset >= text.size() ? std::u16string() : text.substr(offset, count);
}

// The 8-bit (Windows-1252) code of a character; "?" for one the code page lacks.
std::uint8_t AnsiCode(char16_t c) {
  // The position is the code minus 0x80, so the order must not change: U+2022 stands at 21 and
  // gives 0x95. A 0 marks a code without a character.
  static constexpr char16_t kHigh[32] = {
      u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
      u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,         u'\u017D', 0,
      0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
      u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,         u'\u017E', u'\u0178'};
  // In these two ranges the code page and Unicode agree. The characters 0x80 to 0x9F are left to
  // the table and end as "?".
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  return '?';
}

}  // namespace

bool IsVisibleCharacter(char32_t code) {
  return code >= 0x20 && code <= 0x7E;
}

std::u16string BlockToHex(const std::u16string& text) {
  // "None" stands for no block.
  return text == u"None" ? u"FF" : TextToHex(kBlockCodes, text);
}

std::u16string RelIndexToHex(const std::u16string& text) {
  const std::u16string index = TextToHex(kRelIndexCodes, text);
  return index.empty() ? u"00" : u"00" + index;
}

std::u16string DecPointToHex(const std::u16string& text) {
  return TextToHex(kDecPoints, text);
}
std::u16string AlphaNumToHex(const std::u16string& text) {
  return TextToHex(kFlagCodes, text);
}
std::u16string BargraphToHex(const std::u16string& text) {
  return TextToHex(kFlagCodes, text);
}
std::u16string LCDSwitchToHex(const std::u16string& text) {
  return TextToHex(kLCDSwitchCodes, text);
}
std::u16string SimulateToHex(const std::u16string& text) {
  return TextToHex(kSimulateCodes, text);
}
std::u16string RJTypeToHex(const std::u16string& text) {
  return TextToHex(kRJTypeCodes, text);
}
std::u16string AIFailSafeTypeToHex(const std::u16string& text) {
  return TextToHex(kAIFailSafeTypeCodes, text);
}

// "Sec. Value 1" on input "3" gives "03" + "0A" = "030A". "Disconnected" returns before the input
// is looked at, so the input may then be empty.
std::u16string AIChannelToHex(const std::u16string& text, const std::u16string& input) {
  if (text == u"Disconnected") return u"0000";
  const std::u16string value = TextToHex(kChannelValueCodes, text);
  const auto number = com::ParseDecimalStrict(input, 1, 10);
  // Comparing with the formatted number admits one spelling per input, so "03" gives the empty
  // text.
  if (value.empty() || !number || input != com::FormatDecimal(*number)) return {};
  return HexDigits(static_cast<std::uint32_t>(*number), 2) + value;
}

// The first byte is stored before the second is read: "0A" alone sets first to 10 and leaves
// second as it was.
void HexToTwoBytes(const std::u16string& text, std::int32_t& first, std::int32_t& second) {
  const auto a = ReadPair(text, 0);
  if (!a) return;
  first = *a;
  if (const auto b = ReadPair(text, 2)) second = *b;
}

void HexToWord(const std::u16string& text, std::int32_t& word) {
  if (const auto w = ReadPairs(text, 0, 2)) word = static_cast<std::int32_t>(*w);
}

// Unsigned, because four bytes with the top bit set exceed the range of int32_t.
void HexToLong(const std::u16string& text, std::uint32_t& value) {
  if (const auto v = ReadPairs(text, 0, 4)) value = *v;
}

void HexToFourWords(const std::u16string& text, std::int32_t& w1, std::int32_t& w2, std::int32_t& w3,
                    std::int32_t& w4) {
  std::int32_t* words[] = {&w1, &w2, &w3, &w4};
  // A word takes four digits. "00010002" sets w1 to 1 and w2 to 2, then stops without touching w3
  // and w4.
  for (std::size_t i = 0; i < 4; ++i) {
    const auto w = ReadPairs(text, 4 * i, 2);
    if (!w) return;
    *words[i] = static_cast<std::int32_t>(*w);
  }
}

void HexToThreeBytes(const std::u16string& text, std::int32_t& b1, std::int32_t& b2, std::int32_t& b3) {
  std::int32_t* bytes[] = {&b1, &b2, &b3};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto b = ReadPair(text, 2 * i);
    if (!b) return;
    *bytes[i] = *b;
  }
}

std::u16string FloatText(const std::u16string& digits, int decimals) {
  const std::u16string value = Substr(digits, 0, 8);
  // HexToFloat reads bad or missing digits as far as it can and still returns a number, so the
  // digits are checked first. "41200000" gives 1.25 * 8, shown as "10.000" with three decimals.
  if (value.size() < 8 || !ParseHexNumber(value)) return {};
  return FormatNumber(HexToFloat(value), decimals);
}

// The record is 20 digits: upper value, lower value, unit word. The boxes are rewritten on every
// call, but an unreadable unit leaves the caller's code in place.
void DisplayScaling(const std::u16string& text, ui::Widget& upper, ui::Widget& lower, std::int32_t& unit) {
  upper.SetText(FloatText(Substr(text, 0, 8), 2));
  lower.SetText(FloatText(Substr(text, 8, 8), 2));
  if (const auto code = ReadPairs(text, 16, 2)) unit = static_cast<std::int32_t>(*code);
}

void DisplayFloatStatus(const std::u16string& text, ui::Widget& box, std::int32_t& status) {
  box.SetText(FloatText(Substr(text, 0, 8), 3));
  if (const auto s = ReadPair(text, 8)) status = *s;
}

// Digit offsets are 0 for the status, 2 for the float and 10 for the enable byte. Nothing is set
// when the status cannot be read.
void HexToSimulation(const std::u16string& text, std::int32_t& status, double& value, std::int32_t& enable) {
  const auto s = ReadPair(text, 0);
  if (!s) return;
  status = *s;
  value = HexToFloat(Substr(text, 2, 8));
  if (const auto e = ReadPair(text, 10)) enable = *e;
}

void DisplayVisibleString(const std::u16string& text, ui::Widget& box) {
  // 100 digits are 50 characters. "4142004344" shows "AB", since the zero byte ends the string.
  const std::u16string digits = Substr(text, 0, 100);
  std::u16string shown;
  box.SetText(shown);
  for (std::size_t offset = 0; offset < digits.size(); offset += 2) {
    // A pair that is not hex (never sent by the DTM) ends the string like a rejected character.
    const auto code = ReadPair(digits, offset);
    if (!code || !IsVisibleCharacter(*code)) break;
    shown += static_cast<char16_t>(*code);
  }
  box.SetText(shown);
}

// "AB" gives "4142" and 60 zeros. A text above 32 characters gives more than 64 digits, so a
// caller with a fixed field must limit the length itself.
std::u16string VisibleStringToHex(const std::u16string& text) {
  // Two digits per character even below 0x10, so the tag stays whole bytes.
  std::u16string hex;
  for (char16_t c : text) hex += HexDigits(AnsiCode(c), 2);
  while (hex.size() < 64) hex += u"00";
  return hex;
}

std::u16string FormatNumber(double value, int decimals) {
  // A decoded single needs at most 39 integer digits, a sign, a point and three decimals, 44
  // characters in all. Larger doubles are cut to 63 characters.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  // With three decimals -0.0004 prints as "-0.000" and becomes "0.000", while "-0.001" keeps its
  // sign because of the 1.
  std::u16string text = com::FromUtf8(buffer);
  // A negative value that shows as zero shows without its sign.
  if (text.front() == u'-' && text.find_first_not_of(u"-0.") == std::u16string::npos) text.erase(0, 1);
  return text;
}

}  // namespace krg60ui::mFunctions
