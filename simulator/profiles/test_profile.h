// A small device for the simulator's own tests: parameters of several sizes in two slots, one of
// them read-only.
#pragma once

#include "simulator/profiles/device_profile.h"

namespace sim {

const DeviceProfile& TestDeviceProfile();

}  // namespace sim
