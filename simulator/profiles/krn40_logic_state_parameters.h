// The KRN40-P parameters of the logic section that only the logic-state pages read: the running
// value and output of each timer and counter, the flip-flop outputs, logic lines 21-60, and the
// logic check with its change option and the device's error line and code.
#pragma once

#include <span>

#include "simulator/profiles/device_profile.h"

namespace sim {

// Values distinct from every other row of the KRN40-P profile: a one-byte parameter holds a number
// counted down from FF past those the other page rows use, a longer one starts with its slot and
// index bytes.
std::span<const ProfileRow> Krn40LogicStateRows();

}  // namespace sim
