/*
 * Checks the static data set table without creating an instance. The parameterized test compares
 * sample rows with the naming rule, field by field, while the two plain tests cover the whole
 * table: byte lengths against the simulated device, then size, uniqueness and the special first
 * row.
 */
#include "devicedtm/krn40/data_set.h"

#include <gtest/gtest.h>

#include <set>

#include "simulator/profiles/krn40_profile.h"
#include "support/device_dtm_helpers.h"

namespace {

using krn40::DataSetTable;

// Positions from the naming rule: DI kind k of channel n at 5(n-1)+k, DO kind k at 80+5(n-1)+k.
struct Row {
  std::size_t position;
  std::u16string name;
  std::u16string defaultValue;
  std::uint8_t slot;
  std::uint8_t index;
};

// Each Row is one expected table entry, and a failure is reported per row.
class DataSetRows : public testing::TestWithParam<Row> {};

TEST_P(DataSetRows, MatchTheRuleOfNamesPositionsDefaultsKeysAndAddresses) {
  const Row& row = GetParam();
  const DataSetVariable& variable = DataSetTable().at(row.position);
  EXPECT_EQ(variable.name, row.name);
  EXPECT_EQ(variable.key, u"m_dtmVariables.m_o" + row.name);
  EXPECT_EQ(variable.defaultValue, row.defaultValue);
  // Stops this row's test before the lines below read through a missing address.
  ASSERT_TRUE(variable.address);
  EXPECT_EQ(variable.address->slot, row.slot);
  EXPECT_EQ(variable.address->index, row.index);
}

// TargetDI10 is kind 1 of channel 10: 5*(10-1)+1 = 46. FailSafeTimeDO8 is kind 3 of channel 8:
// 80+5*7+3 = 118. In these rows the slot is 13+n for DI channel n and 5+n for DO channel n, while
// the index depends on the kind alone.
INSTANTIATE_TEST_SUITE_P(
    Krn40, DataSetRows,
    testing::Values(Row{1, u"TargetDI1", u"08", 14, 21}, Row{2, u"InvertDI1", u"00", 14, 31},
                    Row{3, u"FailSafeTypeDI1", u"00", 14, 36}, Row{4, u"FailSafeValueDI1", u"00", 14, 37},
                    Row{5, u"DIOutDI1", u"0080", 14, 26}, Row{12, u"InvertDI3", u"00", 16, 31},
                    Row{46, u"TargetDI10", u"08", 23, 21}, Row{80, u"DIOutDI16", u"0080", 29, 26},
                    Row{81, u"TargetDO1", u"08", 6, 21}, Row{82, u"InvertDO1", u"00", 6, 34},
                    Row{83, u"FailSafeTimeDO1", u"00000000", 6, 35},
                    Row{84, u"FailSafeTypeDO1", u"00", 6, 36}, Row{85, u"FailSafeValueDO1", u"00", 6, 37},
                    Row{118, u"FailSafeTimeDO8", u"00000000", 13, 35},
                    Row{120, u"FailSafeValueDO8", u"00", 13, 37}));

TEST(DataSet, EveryVariableHasTheByteLengthOfItsDefaultAndOfTheDevicesParameter) {
  krn::test::ExpectDataSetLengths(DataSetTable(), sim::Krn40Profile());
}

TEST(DataSet, HasPVTypeTRDFirstThenOneHundredTwentyUniqueDeviceVariables) {
  const auto& table = DataSetTable();
  ASSERT_EQ(table.size(), 121u);
  EXPECT_EQ(table[0].name, u"PVTypeTRD");
  EXPECT_EQ(table[0].key, u"PVTypeTRD");  // bare key, no prefix
  EXPECT_EQ(table[0].defaultValue, u"0000");
  EXPECT_FALSE(table[0].address);
  std::set<std::u16string> names;
  std::set<std::pair<int, int>> addresses;
  // Starts at 1 because row 0 has no address to read. The sets drop duplicates, so 120 entries in
  // each mean that no name and no slot/index pair repeats.
  for (std::size_t p = 1; p < table.size(); ++p) {
    names.insert(table[p].name);
    addresses.insert({table[p].address->slot, table[p].address->index});
  }
  EXPECT_EQ(names.size(), 120u);
  EXPECT_EQ(addresses.size(), 120u);
  EXPECT_EQ(krn40::kPersistentObjectCount, 123u);
}

}  // namespace
