// The simulated KHX70-PP the other tests run against: a sound profile that holds every data-set
// parameter at its address with the length of its default.
#include "simulator/profiles/khx70_profile.h"

#include <gtest/gtest.h>

#include "com/text.h"
#include "devicedtm/khx70/data_set.h"

namespace khx70::test {
namespace {

TEST(Khx70Profile, IsSoundAndHoldsEveryDataSetParameterWithItsDefaultsLength) {
  const sim::DeviceProfile& profile = sim::Khx70Profile();
  EXPECT_TRUE(sim::ProfileProblems(profile).empty());
  const auto& table = DataSetTable();
  for (std::size_t row = 1; row < table.size(); ++row) {
    SCOPED_TRACE(Narrow(table[row].name));
    bool found = false;
    for (const sim::ProfileRow& parameter : profile.rows) {
      if (parameter.slot != table[row].address->slot || parameter.index != table[row].address->index)
        continue;
      found = true;
      EXPECT_EQ(parameter.initial.size(), table[row].defaultValue.size());
      EXPECT_NE(com::FromUtf8(std::string(parameter.initial)), table[row].defaultValue);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace khx70::test
