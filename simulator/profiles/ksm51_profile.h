// The KSM51-P pressure transmitter on the simulated bus: every parameter its DTM's pages and
// whole-set transfers touch, physical and AI block in slot 1, transducer 2, display 3, no totalizer.
#pragma once

#include "simulator/profiles/device_profile.h"

namespace sim {

inline constexpr std::uint16_t kKsm51IdentNumber = 0x0C63;  // shared with the KSM50-P

const DeviceProfile& Ksm51Profile();

}  // namespace sim
