/*
 * Builds the profile once, on first call; the transducer slot, 3, must agree between the block
 * slots and the linearization table.
 */
#include "simulator/profiles/ksm50_profile.h"

#include "simulator/profiles/ksm5x_block_parameters.h"

namespace sim {

const DeviceProfile& Ksm50Profile() {
  static const ProfileTable layout = BuildKsmProfile({1, 2, 3, 4});
  static const ProfileEntryTable tables[] = {KsmLinearizationTable(3)};
  static const DeviceProfile profile{"KSM50-P", kKsm50IdentNumber, layout.rows, tables};
  return profile;
}

}  // namespace sim
