// The parameters of the KSM pressure transmitters' blocks that their DTMs read and write, by block
// and index with their size in bytes. The KSM50-P and the KSM51-P use the same indexes; only the
// slot of a block differs, and the KSM51-P has no totalizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator/profiles/device_profile.h"

namespace sim {

struct KsmBlockSlots {
  std::uint8_t physical;   // also the AI block
  std::uint8_t totalizer;  // 0: none
  std::uint8_t transducer;
  std::uint8_t display;
};

struct KsmProfileLayout {
  std::vector<std::string> values;  // owns the texts the rows point into
  std::vector<ProfileRow> rows;
};

// Every parameter of the blocks the slots name, each with a distinct initial value: parameter p (in
// the order built) holds p in its last byte, zeros before it.
KsmProfileLayout BuildKsmProfile(const KsmBlockSlots& slots);

}  // namespace sim
