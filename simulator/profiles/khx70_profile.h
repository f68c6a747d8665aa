// The KHX70-PP temperature transmitter on the simulated bus: every parameter its DTM's pages and
// whole-set transfers touch, in the physical block and AI block 1 (slot 1), AI block 2 (slot 2),
// transducer blocks 1 and 2 (slots 3 and 4) and the display block (slot 5).
#pragma once

#include "simulator/profiles/device_profile.h"

namespace sim {

inline constexpr std::uint16_t kKhx70IdentNumber = 0x0C65;

// Each parameter has a distinct initial value of its parameter's length (the data set's default
// length where the data set keeps it), so a value read from or written to a wrong address shows.
const DeviceProfile& Khx70Profile();

}  // namespace sim
