// The blocks of the KSM pressure transmitters and where each device keeps them. Both devices address
// a parameter of a block by the same index; only the slot differs, and the KSM51-P has no totalizer.
// The page sources are written once against blocks and built for a device with its layout.
#pragma once

#include <array>
#include <cstdint>

namespace ksm {

enum class Block : std::uint8_t { Physical, AnalogInput, Totalizer, Transducer, Display };

// Which devices a page or a row exists on, as bits, so a row names its device or both.
enum Model : std::uint8_t { kKsm50 = 1, kKsm51 = 2, kBoth = kKsm50 | kKsm51 };

struct BlockLayout {
  Model model = kKsm50;
  std::array<std::uint8_t, 5> slots{};  // by Block; 0: the device has no such block

  std::uint8_t SlotOf(Block block) const { return slots[static_cast<std::size_t>(block)]; }
  bool Has(Block block) const { return SlotOf(block) != 0; }
  bool Serves(Model rows) const { return (rows & model) != 0; }
};

// Physical and AI block in slot 1, totalizer 2, transducer 3, display 4.
inline constexpr BlockLayout kKsm50Layout{kKsm50, {1, 1, 2, 3, 4}};
// Physical and AI block in slot 1, transducer 2, display 3, no totalizer.
inline constexpr BlockLayout kKsm51Layout{kKsm51, {1, 1, 0, 2, 3}};

}  // namespace ksm
