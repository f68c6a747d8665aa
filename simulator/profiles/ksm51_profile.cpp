/*
 * Builds the profile once, on first call; totalizer slot 0 leaves that block out, so transducer
 * and linearization table use slot 2.
 */
#include "simulator/profiles/ksm51_profile.h"

#include "simulator/profiles/ksm5x_block_parameters.h"

namespace sim {

const DeviceProfile& Ksm51Profile() {
  static const ProfileTable layout = BuildKsmProfile({1, 0, 2, 3});
  static const ProfileEntryTable tables[] = {KsmLinearizationTable(2)};
  static const DeviceProfile profile{"KSM51-P", kKsm51IdentNumber, layout.rows, tables};
  return profile;
}

}  // namespace sim
