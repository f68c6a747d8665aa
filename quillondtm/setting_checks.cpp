/*
 * Decides whether one setting value is taken and words the refusal if not. SettingRefusal sends
 * the interface row to a test of length and characters, and the rows of kRanges to a test of
 * digits and bounds.
 */
#include "quillondtm/setting_checks.h"

#include <array>
#include <cstdint>
#include <optional>

#include "com/text.h"
#include "quillondtm/child_addresses.h"
#include "quillondtm/quillon_description.h"

namespace quillon {

namespace {

// The longest interface name the server takes.
constexpr std::size_t kLongestInterfaceName = 64;

struct SettingRange {
  std::size_t row;
  std::int64_t min, max;
  std::u16string_view what;  // what the value must be
};
// Both bounds are inclusive. They are 64 bits wide because 0xFFFFFFFF (4294967295) doesn't fit a
// signed 32-bit integer.
constexpr std::array<SettingRange, 4> kRanges{{
    {kSerialPort, 1, 255, u"a serial port number"},
    {kQuillonAdd, 0, kHighestStationAddress, u"a station address"},
    {kSlotTime, 0, 0xFFFFFFFF, u"a slot time"},
    {kConnectTime, 0, 0xFFFFFFFF, u"a connect time"},
}};

// Digits only: the server takes no sign and no blanks.
bool InRange(const std::u16string& text, std::int64_t min, std::int64_t max) {
  // The test for empty is needed because find_first_not_of gives npos for an empty text too. "+5"
  // and " 5" already fail at the digit test.
  return !text.empty() && text.find_first_not_of(u"0123456789") == std::u16string::npos &&
         com::ParseDecimalStrict(text, min, max).has_value();
}

// The length counts UTF-16 units, so a character stored as a surrogate pair uses two of the 64.
bool SoundInterfaceName(const std::u16string& name) {
  if (name.empty() || name.size() > kLongestInterfaceName) return false;
  for (const char16_t c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

std::u16string SettingRefusal(std::size_t row, const std::u16string& value) {
  const std::u16string named = std::u16string(kSettings[row].exportedName) + u" " + com::Quoted(value);
  if (row == kInterface)
    return SoundInterfaceName(value)
               ? std::u16string()
               : named + u" is no interface name (1 to " + com::FormatDecimal(kLongestInterfaceName) +
                     u" characters, none of them a control character).";
  for (const SettingRange& range : kRanges)
    if (range.row == row && !InRange(value, range.min, range.max))
      return named + u" is not " + std::u16string(range.what) + u" (" + com::FormatDecimal(range.min) +
             u" to " + com::FormatDecimal(range.max) + u").";
  // Rows that kRanges doesn't list, such as the ident numbers, get here with whatever value they
  // have.
  return {};
}

}  // namespace quillon
