// The read pages of the KRN40-P, one table per page family, and the device's page set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "devicedtm/family/block_pages.h"
#include "devicedtm/family/page_rows.h"
#include "devicedtm/family/page_set.h"

namespace krn40::pages {

using namespace family::pages;

// Block selectors of the read pages: always the first request attribute.
inline constexpr BlockSlots kAISlots{1, 3};
inline constexpr BlockSlots kAOSlots{4, 5};
inline constexpr Selector kAISelector = kAISlots.NamedBy(1);
inline constexpr Selector kAOSelector = kAOSlots.NamedBy(1);
inline constexpr Selector kDOSelector{1, 6, 13};
inline constexpr Selector kDISelector{1, 14, 29};

std::vector<ReadPage> IdentificationPages();  // 1, 2, 28
std::vector<ReadPage> AnalogInputPages();     // 3-7, 34
std::vector<ReadPage> AnalogOutputPages();    // 8-14, 32, 33
std::vector<ReadPage> DiscretePages();        // 15-18
std::vector<ReadPage> InputChannelPages();    // 25-27, 29-31
std::vector<ReadPage> DisplayPages();         // 19-24, 35-38
std::vector<ReadPage> LogicPages();           // 39-46
std::vector<ReadPage> LogicStatePages();      // 47-57

// Ten logic lines from `firstLine` on, "Logic<n>" at (30, 101 + n): the family of every logic-line
// page.
ReadPage LogicLines(std::int32_t code, std::string_view handler, int firstLine);

// Every read and write page of the KRN40-P by code.
const PageSet& DevicePages();

// The byte count of the KRN40-P's parameter at an address, or none for one no write page writes.
std::optional<std::size_t> ParameterBytes(const Address& address);

}  // namespace krn40::pages
