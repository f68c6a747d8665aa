// The pages of one device: the page sources built with the device's block layout, as the family's
// page set that the family's read and write paths run. Read 41 (the parameter-value monitor) is built
// from the request, write 6 (the linearization-table download) has a sequence of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicedtm/family/page_set.h"
#include "devicedtm/ksm/block_layout.h"
#include "devicedtm/ksm/pages/page_rows.h"

namespace ksm::pages {

using family::pages::PageSet;

struct MonitorEntry {
  std::u16string name;
  std::u16string blockName;
  bool anyBlock = false;
  family::pages::Address address;
};

inline constexpr std::int32_t kParamValueCode = 41;
inline constexpr std::int32_t kLinearizationDownloadCode = 6;

PageSet BuildPageSet(const BlockLayout& layout);

// The byte count of the parameter at an address of a device with `layout`, or none for one no write
// page writes.
std::optional<std::size_t> ParameterBytes(const BlockLayout& layout, const family::pages::Address& address);
std::vector<MonitorEntry> BuildMonitor(const BlockLayout& layout);
// The entry a display name (and, where the name stands in several blocks, a block name) chooses.
const MonitorEntry* FindMonitorEntry(const std::vector<MonitorEntry>& monitor, std::u16string_view blockName,
                                     std::u16string_view displayName);

}  // namespace ksm::pages
