// The KRG60 data set against its rule: PVTypeTRD, then per temperature input n (1..8) sensor type,
// connection, RJ type and output scale at slot 13, indexes 25 + 5(n-1) .. 28 + 5(n-1), then the
// measured type and output scale of inputs 9 (64, 66) and 10 (67, 69).
#include <gtest/gtest.h>

#include "com/text.h"
#include "devicedtm/krg60/data_set.h"
#include "simulator/profiles/krg60_profile.h"
#include "support/device_dtm_helpers.h"

namespace {

using krg60::DataSetTable;

struct Row {
  std::u16string name;
  std::u16string defaultValue;
  int index;
};

std::vector<Row> ExpectedRows() {
  std::vector<Row> rows;
  for (int n = 1; n <= 8; ++n) {
    const std::u16string number = com::FormatDecimal(n);
    const int first = 25 + 5 * (n - 1);
    rows.push_back({u"SensorTypeTrd" + number, u"66", first});
    rows.push_back({u"SensorConnectionTrd" + number, u"02", first + 1});
    rows.push_back({u"RJTypeTrd" + number, u"00", first + 2});
    rows.push_back({u"ScaleOutTrd" + number, u"44548000C348000003E900", first + 3});
  }
  rows.push_back({u"MeasuredTypeTrd9", u"01", 64});
  rows.push_back({u"ScaleOutTrd9", u"41A000004080000004BB00", 66});
  rows.push_back({u"MeasuredTypeTrd10", u"01", 67});
  rows.push_back({u"ScaleOutTrd10", u"41A000004080000004BB00", 69});
  return rows;
}

TEST(Krg60DataSet, EveryVariableHasTheByteLengthOfItsDefaultAndOfTheDevicesParameter) {
  krn::test::ExpectDataSetLengths(DataSetTable(), sim::Krg60Profile());
}

TEST(Krg60DataSet, HoldsPVTypeTRDThenTheThirtySixInputSettingsInOrder) {
  const auto& table = DataSetTable();
  const auto expected = ExpectedRows();
  ASSERT_EQ(table.size(), 1 + expected.size());
  EXPECT_EQ(table[0].name, u"PVTypeTRD");
  EXPECT_EQ(table[0].key, u"PVTypeTRD");  // its bare name, no prefix
  EXPECT_EQ(table[0].defaultValue, u"0000");
  EXPECT_FALSE(table[0].address);
  for (std::size_t p = 1; p < table.size(); ++p) {
    const Row& row = expected[p - 1];
    EXPECT_EQ(table[p].name, row.name) << p;
    EXPECT_EQ(table[p].key, u"m_dtmVariables.m_o" + row.name) << p;
    EXPECT_EQ(table[p].defaultValue, row.defaultValue) << p;
    ASSERT_TRUE(table[p].address) << p;
    EXPECT_EQ(table[p].address->slot, 13) << p;
    EXPECT_EQ(table[p].address->index, row.index) << p;
  }
  EXPECT_EQ(krg60::kPersistentObjectCount, 39u);
}

}  // namespace
