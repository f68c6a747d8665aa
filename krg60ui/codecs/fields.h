// Hex field parsers, record decoders, visible strings and the choice-list encoders (module
// mFunctions). The parsers stop quietly at the first pair they cannot read: outputs set before it
// keep their new values, that field and the later ones keep what they held.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
class Widget;
}

namespace krg60ui::mFunctions {

// Choice-list text to the digits a request carries; the empty text for a text without a row.
std::u16string BlockToHex(const std::u16string& text);
// "00" and the index as two digits ("0005"); "00" alone for a text without a row.
std::u16string RelIndexToHex(const std::u16string& text);
std::u16string DecPointToHex(const std::u16string& text);
std::u16string AlphaNumToHex(const std::u16string& text);
std::u16string BargraphToHex(const std::u16string& text);
std::u16string LCDSwitchToHex(const std::u16string& text);
std::u16string SimulateToHex(const std::u16string& text);
std::u16string RJTypeToHex(const std::u16string& text);
std::u16string AIFailSafeTypeToHex(const std::u16string& text);
// The channel word of an AI block: the transducer input ("1".."10") in the high byte, the value's
// relative index in the low byte; "Disconnected" is "0000".
std::u16string AIChannelToHex(const std::u16string& text, const std::u16string& input);

void HexToTwoBytes(const std::u16string& text, std::int32_t& first, std::int32_t& second);
void HexToWord(const std::u16string& text, std::int32_t& word);
void HexToLong(const std::u16string& text, std::uint32_t& value);
void HexToFourWords(const std::u16string& text, std::int32_t& w1, std::int32_t& w2, std::int32_t& w3,
                    std::int32_t& w4);
void HexToThreeBytes(const std::u16string& text, std::int32_t& b1, std::int32_t& b2, std::int32_t& b3);

// Eight hex digits of a float as a box shows it (`decimals` 3 or 2); the empty text when the
// digits are missing or no hex (a value the DTM could not read).
std::u16string FloatText(const std::u16string& digits, int decimals = 3);
// Scaling record: the value at 100 % and at 0 % into two boxes ("###0.00", empty when unread), and
// the unit code.
void DisplayScaling(const std::u16string& text, ui::Widget& upper, ui::Widget& lower, std::int32_t& unit);
// Float and status: the value into the box ("###0.000", empty when unread) and the status byte.
void DisplayFloatStatus(const std::u16string& text, ui::Widget& box, std::int32_t& status);
// Simulation record: status byte, value, enable byte.
void HexToSimulation(const std::u16string& text, std::int32_t& status, double& value, std::int32_t& enable);

// A character a visible string of the device holds: blank to "~" (ISO 646).
bool IsVisibleCharacter(char32_t code);
// The characters of a visible string (first 100 digits) into the box, up to the first byte that is
// no visible character (the zero bytes that fill the string out).
void DisplayVisibleString(const std::u16string& text, ui::Widget& box);
// The text's 8-bit character codes, two digits each, padded with "00" to 32 bytes (never cut).
std::u16string VisibleStringToHex(const std::u16string& text);

// A number in the pattern "###0.000" (decimals 3) or "###0.00" (decimals 2).
std::u16string FormatNumber(double value, int decimals);

}  // namespace krg60ui::mFunctions
