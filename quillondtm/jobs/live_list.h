// The driver's live list cut into entries of address and ident number. Entry i starts at i*9:
// positions 0-1 the address, 3-4 the ident number's low byte, 6-7 its high byte (hex). The count is
// (length - 4) / 8 (signed, so a short text gives none), at most 126, and an entry is taken only
// when all its positions lie inside the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct LiveListEntry {
  std::u16string address;      // two hex characters
  std::u16string identNumber;  // four hex characters, high byte first
  bool operator==(const LiveListEntry&) const = default;
};

inline constexpr std::size_t kMaxLiveListEntries = 126;

std::vector<LiveListEntry> ParseLiveList(std::u16string_view list);

// The address read as hex up to the first character that is no hex digit (none gives 0), modulo 256.
std::uint8_t LiveListAddress(std::u16string_view address);

}  // namespace quillon
