/*
 * Checks that a sound profile becomes a slave with the same parameters, and that a profile with
 * one bad row is both reported by ProfileProblems and refused by FromProfile with an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "simulator/bus/simulated_slave.h"
#include "simulator/profiles/test_profile.h"

namespace {

using sim::DeviceProfile;
using sim::ProfileRow;

TEST(DeviceProfile, TheTestProfileMakesASlaveWithEveryRow) {
  const DeviceProfile& profile = sim::TestDeviceProfile();
  EXPECT_TRUE(sim::ProfileProblems(profile).empty());
  const auto slave = sim::CSimulatedSlave::FromProfile(profile);
  EXPECT_EQ(slave.IdentNumber(), profile.identNumber);
  // The equal count, with each row found below, shows that the slave has no parameter beyond the
  // profile's rows.
  ASSERT_EQ(slave.ParameterCount(), profile.rows.size());
  for (const ProfileRow& row : profile.rows) {
    const auto* parameter = slave.Find(row.slot, row.index);
    ASSERT_NE(parameter, nullptr);
    // BytesToHex writes upper case, so a row's initial text must be upper case to match.
    EXPECT_EQ(com::BytesToHex(parameter->value), com::FromUtf8(row.initial));
    EXPECT_EQ(parameter->writable, row.writable);
  }
}

// The first row is sound in each case, so the single problem expected comes from the second row or
// from its clash with the first.
TEST(DeviceProfile, AProfileThatCouldHideAMixUpOrHoldsNoBytesIsRefused) {
  struct Case {
    ProfileRow rows[2];
  };
  const Case cases[] = {
      {{{1, 1, "0A"}, {1, 2, "ABC"}}},   // odd digit count
      {{{1, 1, "0A"}, {1, 2, "None"}}},  // not hex
      {{{1, 1, "0A"}, {1, 2, ""}}},      // no bytes
      {{{1, 1, "0A"}, {1, 1, "0B"}}},    // one address twice
      {{{1, 1, "0A"}, {2, 1, "0A"}}},    // one value twice
  };
  for (const Case& c : cases) {
    const DeviceProfile profile{"broken", 1, c.rows};
    EXPECT_EQ(sim::ProfileProblems(profile).size(), 1u) << c.rows[1].initial;
    EXPECT_THROW(sim::CSimulatedSlave::FromProfile(profile), std::invalid_argument);
  }
}

}  // namespace
