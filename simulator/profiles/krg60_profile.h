// The KRG60-P multi-input transmitter on the simulated bus: the physical block (slot 1 from index
// 118), the parameters the serial-number page reads in slot 2, AI blocks 1-10 (slots 1-10), AO blocks
// 1-2 (slots 11-12), the transducer block of the ten inputs (slot 13) and the display (slot 14).
#pragma once

#include <cstdint>
#include <string>

#include "simulator/profiles/device_profile.h"

namespace sim {

inline constexpr std::uint16_t kKrg60IdentNumber = 0x1A2E;

// Every parameter with a value of its usual length, distinct from every other row: a one-byte
// parameter holds a number from 80 (hex) upward, a longer one starts with its slot and index bytes.
const DeviceProfile& Krg60Profile();

// The initial value of (slot, index) in this profile, as hex text; empty when the profile lacks it.
std::string Krg60InitialValue(std::uint8_t slot, std::uint8_t index);

}  // namespace sim
