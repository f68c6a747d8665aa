// A fixed list of pairs of a number and a text, the form of every enumeration codec.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "krg60ui/codecs/hex_text.h"

namespace krg60ui {

struct CodePair {
  std::int32_t code;
  const char16_t* text;
};
using CodeTable = std::span<const CodePair>;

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

// The lists that a text codec and its inverse share.
inline constexpr CodePair kBlockCodes[] = {
    {0, u"Physical"},        {1, u"Transducer"},      {3, u"Analog Output 1"}, {4, u"Analog Output 2"},
    {5, u"Analog Input 1"},  {6, u"Analog Input 2"},  {7, u"Analog Input 3"},  {8, u"Analog Input 4"},
    {9, u"Analog Input 5"},  {10, u"Analog Input 6"}, {11, u"Analog Input 7"}, {12, u"Analog Input 8"},
    {13, u"Analog Input 9"}, {14, u"Analog Input 10"}};
inline constexpr CodePair kRelIndexCodes[] = {
    {5, u"Target Mode"},      {8, u"Primary Value 1"},  {9, u"SP"},
    {10, u"Output"},          {12, u"Readback"},        {13, u"Primary Value 2"},
    {18, u"Primary Value 3"}, {23, u"Primary Value 4"}, {28, u"Primary Value 5"},
    {33, u"Primary Value 6"}, {37, u"Output."},         {38, u"Primary Value 7"},
    {43, u"Primary Value 8"}, {49, u"Primary Value 9"}, {52, u"Primary Value 10"}};
inline constexpr CodePair kFlagCodes[] = {{0, u"False"}, {1, u"True"}};
inline constexpr CodePair kLCDSwitchCodes[] = {{1, u"1"}, {2, u"2"}, {3, u"3"}, {4, u"4"}, {5, u"5"},
                                               {6, u"6"}, {7, u"7"}, {8, u"8"}, {9, u"9"}, {10, u"10"}};
inline constexpr CodePair kSimulateCodes[] = {{0, u"Disable"}, {1, u"Active"}};
inline constexpr CodePair kRJTypeCodes[] = {{0, u"Disabled"}, {1, u"Enabled"}};
inline constexpr CodePair kAIFailSafeTypeCodes[] = {
    {0, u"FSafe_Value"}, {1, u"Last Usable Value"}, {2, u"Use Wrong Value"}};
// The sensor types of inputs 1..8: a current input, then the sensors the offline list offers, in
// its order. The sensors carry the PA linearisation types where the profile has one (Pt 100 IEC is
// 102, the device's default), the maker's own codes for the others.
inline constexpr CodePair kSensorTypeCodes[] = {{1, u"Current"},
                                                {0xF0, u"Ohm 400"},
                                                {0x66, u"Pt 100 IEC"},
                                                {0x67, u"Pt 200 IEC"},
                                                {0x68, u"Pt 500 IEC"},
                                                {0x69, u"Pt 1000 IEC"},
                                                {0x6C, u"Pt 100 JIS"},
                                                {0x6D, u"Pt 200 JIS"},
                                                {0x74, u"Ni 120 DIN"},
                                                {0x78, u"Cu 10 SAMA"},
                                                {0xF1, u"mV 100"},
                                                {0x80, u"T/C Type B IEC"},
                                                {0x81, u"T/C Type W5Re/W26Re"},
                                                {0x82, u"T/C Type W3Re/W25Re"},
                                                {0x83, u"T/C Type E IEC"},
                                                {0x84, u"T/C Type J IEC"},
                                                {0x85, u"T/C Type K IEC"},
                                                {0x86, u"T/C Type N IEC"},
                                                {0x87, u"T/C Type R IEC"},
                                                {0x88, u"T/C Type S IEC"},
                                                {0x89, u"T/C Type T IEC"},
                                                {0x8A, u"T/C Type L DIN"},
                                                {0x8B, u"T/C Type U DIN"},
                                                {0x8C, u"T/C Type L GOST"}};
inline constexpr CodeTable kSensorListTypes = CodeTable(kSensorTypeCodes).subspan(1);
// The low byte of an AI channel word: the relative index of the transducer value.
inline constexpr CodePair kChannelValueCodes[] = {{8, u"PV"}, {10, u"Sec. Value 1"}, {11, u"Sec. Value 2"}};

}  // namespace krg60ui
