// The parameters of the KSM pressure transmitters' blocks that their DTMs read and write, by block
// and index with their size in bytes. The KSM50-P and the KSM51-P use the same indexes; only the
// slot of a block differs, and the KSM51-P has no totalizer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulator/profiles/device_profile.h"

namespace sim {

struct KsmBlockSlots {
  std::uint8_t physical;   // also the AI block
  std::uint8_t totalizer;  // 0: none
  std::uint8_t transducer;
  std::uint8_t display;
};

// Every parameter of the blocks the slots name, each with a distinct initial value of its length.
ProfileTable BuildKsmProfile(const KsmBlockSlots& slots);

// The transducer block's linearization table: 21 points of X and Y (index 60), the one shown
// selected by the point number at index 55.
inline constexpr std::size_t kKsmLinearizationPoints = 21;
inline constexpr ProfileEntryTable KsmLinearizationTable(std::uint8_t transducerSlot) {
  return {transducerSlot, 55, 60, kKsmLinearizationPoints};
}

}  // namespace sim
