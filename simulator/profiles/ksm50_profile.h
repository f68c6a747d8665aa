// The KSM50-P pressure transmitter on the simulated bus: every parameter its DTM's pages and
// whole-set transfers touch, physical and AI block in slot 1, totalizer 2, transducer 3, display 4.
#pragma once

#include "simulator/profiles/device_profile.h"

namespace sim {

inline constexpr std::uint16_t kKsm50IdentNumber = 0x0C63;

const DeviceProfile& Ksm50Profile();

}  // namespace sim
