// The KRN40-P remote I/O unit on the simulated bus: the 120 parameters of its data set at their
// DP-V1 (slot, index).
#pragma once

#include "simulator/profiles/device_profile.h"

namespace sim {

inline constexpr std::uint16_t kKrn40IdentNumber = 0x0C7A;

// Every data-set parameter with a distinct initial value of its default's length, so that a value
// read from or written to a wrong address shows: row p (1..120 in data-set order) holds p in its
// last byte, zeros before it.
const DeviceProfile& Krn40Profile();

// The initial value of data-set row p (1..120) in this profile, as hex text.
std::string Krn40InitialValue(std::size_t row);

}  // namespace sim
