// The byte counts of the PA profile block parameters, by index within their block, that the write
// pages check a value's length against: the physical block and the analog input and output blocks
// as the KRN40-P and the KRG60-P keep them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "devicedtm/family/block_pages.h"
#include "devicedtm/family/data_set_variable.h"
#include "devicedtm/family/page_rows.h"

namespace family::pages {

struct ParameterSize {
  std::int32_t index;  // within its block, or from the first index of a group of parameters
  std::size_t bytes;
};

inline constexpr ParameterSize kPhysicalBlock[] = {{118, 32}, {119, 16}, {124, 16}, {125, 2}, {126, 2},
                                                   {127, 16}, {128, 16}, {134, 2},  {135, 2}, {140, 1}};
inline constexpr ParameterSize kAnalogInputBlock[] = {{21, 1}, {22, 3}, {23, 8}, {26, 5}, {28, 11},
                                                      {30, 2}, {32, 4}, {33, 1}, {34, 4}, {35, 4},
                                                      {37, 4}, {39, 4}, {41, 4}, {43, 4}, {50, 6}};
inline constexpr ParameterSize kAnalogOutputBlock[] = {{21, 1}, {22, 3}, {25, 5}, {27, 10}, {28, 5},
                                                       {30, 5}, {39, 4}, {40, 1}, {41, 4},  {43, 5},
                                                       {47, 2}, {48, 4}, {51, 6}, {53, 5},  {54, 10}};

// The byte count of the parameter at `index` of a group of `sizes` whose first index is `first`.
std::optional<std::size_t> SizeAt(std::span<const ParameterSize> sizes, std::int32_t index,
                                  std::int32_t first = 0);

// The byte count of a parameter of the physical block (in slot 1, beside the first AI block) or of
// the AI and AO blocks in their slots; none for any other.
std::optional<std::size_t> PaBlockSizeAt(const Address& address, BlockSlots ai, BlockSlots ao);

// The byte count of the device variable of `dataSet` at (slot, index), which a page may write too.
std::optional<std::size_t> DataSetSizeAt(const std::vector<DataSetVariable>& dataSet, std::int32_t slot,
                                         std::int32_t index);

}  // namespace family::pages
