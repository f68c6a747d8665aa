/*
 * Cuts the driver's live list text into entries and reads an entry's address as a number.
 */
#include "quillondtm/jobs/live_list.h"

#include "com/text.h"

namespace quillon {

std::vector<LiveListEntry> ParseLiveList(std::u16string_view list) {
  std::vector<LiveListEntry> entries;
  const auto length = static_cast<std::int64_t>(list.size());
  const std::int64_t planned = (length - 4) / 8;
  for (std::int64_t i = 0;
       i < planned && i < static_cast<std::int64_t>(kMaxLiveListEntries) && i * 9 + 8 <= length; ++i) {
    // Entries start 9 characters apart and use 8: "05 34 12" gives address "05" and, with its last
    // two pairs swapped, identNumber "1234".
    const std::u16string_view entry = list.substr(static_cast<std::size_t>(i * 9), 8);
    entries.push_back({std::u16string(entry.substr(0, 2)),
                       std::u16string(entry.substr(6, 2)) + std::u16string(entry.substr(3, 2))});
  }
  return entries;
}

// Reads hex digits up to the first other character and keeps the low byte: "1F" gives 31, "123"
// gives 35, an empty text 0.
std::uint8_t LiveListAddress(std::u16string_view address) {
  unsigned value = 0;
  for (const char16_t c : address) {
    const int digit = com::HexDigitValue(c);
    if (digit < 0) break;
    value = (value * 16 + static_cast<unsigned>(digit)) & 0xFFFF;
  }
  return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace quillon
