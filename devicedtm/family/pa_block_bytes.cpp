#include "devicedtm/family/pa_block_bytes.h"

namespace family::pages {

std::optional<std::size_t> SizeAt(std::span<const ParameterSize> sizes, std::int32_t index, std::int32_t first) {
  for (const ParameterSize& size : sizes)
    if (first + size.index == index) return size.bytes;
  return std::nullopt;
}

}  // namespace family::pages
