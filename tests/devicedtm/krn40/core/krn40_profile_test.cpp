/*
 * Holds the simulated device and the DTM's data set table together: a slave built from the profile
 * is searched for each device variable's address. A change to one side alone fails here.
 */
#include "simulator/profiles/krn40_profile.h"

#include <gtest/gtest.h>

#include "com/text.h"
#include "devicedtm/krn40/data_set.h"
#include "simulator/bus/simulated_slave.h"
#include "simulator/profiles/krn40_logic_state_parameters.h"
#include "simulator/profiles/krn40_page_parameters.h"

namespace {

TEST(Krn40Profile, HoldsEveryDataSetParameterAtItsAddressWithTheDefaultsLength) {
  const sim::DeviceProfile& profile = sim::Krn40Profile();
  EXPECT_TRUE(sim::ProfileProblems(profile).empty());
  const sim::CSimulatedSlave slave = sim::CSimulatedSlave::FromProfile(profile);
  EXPECT_EQ(slave.IdentNumber(), 0x0C7A);
  const auto& table = krn40::DataSetTable();
  ASSERT_EQ(slave.ParameterCount(),
            table.size() - 1 + sim::Krn40PageRows().size() + sim::Krn40LogicStateRows().size());
  for (std::size_t row = 1; row < table.size(); ++row) {
    const auto* parameter = slave.Find(table[row].address->slot, table[row].address->index);
    ASSERT_NE(parameter, nullptr) << Narrow(table[row].name);
    EXPECT_EQ(com::BytesToHex(parameter->value), com::FromUtf8(sim::Krn40InitialValue(row)));
    // Defaults are hex text, two digits per byte: 0080 means two bytes.
    EXPECT_EQ(parameter->value.size() * 2, table[row].defaultValue.size()) << Narrow(table[row].name);
  }
}

}  // namespace
