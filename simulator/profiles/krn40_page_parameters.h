// The KRN40-P parameters that its online pages read beyond the data set: the physical block, the
// AI and AO blocks, the modes and set-points of the discrete blocks, the input channels, logic
// settings and logic lines 1-20 of slot 30, and the display block of slot 31.
#pragma once

#include <span>
#include <string>

#include "simulator/profiles/device_profile.h"

namespace sim {

// Each row with a value of the parameter's usual length and distinct from every other row of the
// KRN40-P profile: a one-byte parameter holds a number from 80 (hex) upward, a longer one starts
// with its slot and index bytes.
std::span<const ProfileRow> Krn40PageRows();

}  // namespace sim
