/*
 * Finds expected byte counts by linear search, where the first match wins and nullopt means no
 * size is known. The block lookup picks a table by slot and leaves the search to SizeAt.
 */
#include "devicedtm/family/pa_block_bytes.h"

namespace family::pages {

std::optional<std::size_t> SizeAt(std::span<const ParameterSize> sizes, std::int32_t index,
                                  std::int32_t first) {
  // With first 100, index 218 matches the entry {118, 32} and gives 32.
  for (const ParameterSize& size : sizes)
    if (first + size.index == index) return size.bytes;
  return std::nullopt;
}

std::optional<std::size_t> PaBlockSizeAt(const Address& address, BlockSlots ai, BlockSlots ao) {
  const std::int32_t slot = address.slot, index = address.index;
  // A miss falls through to the ranges below: in slot 1, index 118 gives 32 here, while 21 gives 1
  // if the AI range includes slot 1.
  if (slot == 1)
    if (const auto size = SizeAt(kPhysicalBlock, index)) return size;
  if (slot >= ai.first && slot <= ai.last) return SizeAt(kAnalogInputBlock, index);
  if (slot >= ao.first && slot <= ao.last) return SizeAt(kAnalogOutputBlock, index);
  return std::nullopt;
}

std::optional<std::size_t> DataSetSizeAt(const std::vector<DataSetVariable>& dataSet, std::int32_t slot,
                                         std::int32_t index) {
  // Variables without an address are passed over.
  for (const DataSetVariable& variable : dataSet)
    if (variable.address && variable.address->slot == slot && variable.address->index == index)
      return variable.bytes;
  return std::nullopt;
}

}  // namespace family::pages
