// The KHX70 data set, and as the frame sees it: the defaults of a new instance. The stored stream's
// round trip and export and import are in the family's every-device suite.
#include "devicedtm/khx70/data_set.h"

#include "dtmbase/persistence/persistence_manager.h"
#include "khx70_fixture.h"
#include "simulator/profiles/khx70_profile.h"
#include "support/device_dtm_helpers.h"

namespace khx70::test {
namespace {

// One expected row of the data set: the member as it appears in the storage key, the default as
// hex text, and the device address.
struct Expected {
  std::u16string member;
  std::u16string defaultValue;
  std::uint8_t slot, index;
};

constexpr char16_t kScale[] = u"44548000C348000003E9";

// Order matters: row k here is compared with row k + 1 of the data set, because PVTypeTRD takes
// position 0 there. A row added or moved on one side only shifts the comparisons after it.
const std::vector<Expected> kTable = {
    {u"m_oTargetAI1", u"08", 1, 21},
    {u"m_oOutScaleAI1", kScale, 1, 28},
    {u"m_oChannelAI1", u"0000", 1, 30},
    {u"m_oDampingAI1", u"00000000", 1, 32},
    {u"m_oFailSafeTypeAI1", u"00", 1, 33},
    {u"m_oFailSafeValueAI1", u"00000000", 1, 34},
    {u"m_oTargetAI2", u"08", 2, 21},
    {u"m_oOutScaleAI2", kScale, 2, 28},
    {u"m_oChannelAI2", u"0000", 2, 30},
    {u"m_oDampingAI2", u"00000000", 2, 32},
    {u"m_oFailSafeTypeAI2", u"00", 2, 33},
    {u"m_oFailSafeValueAI2", u"00000000", 2, 34},
    {u"m_oMeasuredTypeTRD1", u"80", 3, 28},
    {u"m_oSensorTypeTRD1", u"66", 3, 30},
    {u"m_oSensorConnectionTRD1", u"02", 3, 52},
    {u"m_oRjTypeTRD1", u"00", 3, 50},
    {u"m_oOutScaleTRD1", kScale, 3, 78},
    {u"m_oChannel1TRD1", u"00000000", 3, 35},
    {u"m_oChannel2TRD1", u"00000000", 3, 36},
    {u"m_oMeasuredTypeTRD2", u"80", 4, 28},
    {u"m_oSensorTypeTRD2", u"66", 4, 30},
    {u"m_oSensorConnectionTRD2", u"02", 4, 52},
    {u"m_oRjTypeTRD2", u"00", 4, 50},
    {u"m_oOutScaleTRD2", kScale, 4, 78},
    {u"m_oChannel1TRD2", u"00000000", 4, 35},
    {u"m_oChannel2TRD2", u"00000000", 4, 36},
};

// The KHX70-PP's scale records are 10 bytes, its default and the device's parameters alike.
TEST(DataSetTable, EveryVariableHasTheByteLengthOfItsDefaultAndOfTheDevicesParameter) {
  krn::test::ExpectDataSetLengths(DataSetTable(), sim::Khx70Profile());
  // OutScaleTRD1 is row 16 of kTable and so 17 in the data set. Its default of 20 hex digits makes
  // 10 bytes.
  EXPECT_EQ(DataSetTable()[17].bytes, 10u);  // OutScaleTRD1
}

TEST(DataSetTable, HoldsPVTypeTRDThenTheTwentySixVariablesWithNamesKeysDefaultsAndAddresses) {
  const auto& table = DataSetTable();
  // Stops the test on a wrong size, since the loop below indexes up to row 26.
  ASSERT_EQ(table.size(), 27u);
  EXPECT_EQ(table[0].name, u"PVTypeTRD");
  EXPECT_EQ(table[0].key, u"PVTypeTRD");
  EXPECT_EQ(table[0].defaultValue, u"0000");
  // PVTypeTRD has no device address, which is why it is checked here and has no row in kTable.
  EXPECT_FALSE(table[0].address);
  for (std::size_t k = 0; k < kTable.size(); ++k) {
    const DataSetVariable& row = table[k + 1];
    SCOPED_TRACE(Narrow(kTable[k].member));
    // For example m_oTargetAI1 is exported as TargetAI1 but stored under
    // m_dtmVariables.m_oTargetAI1.
    EXPECT_EQ(row.name, kTable[k].member.substr(3));  // the export name drops m_o
    EXPECT_EQ(row.key, u"m_dtmVariables." + kTable[k].member);
    EXPECT_EQ(row.defaultValue, kTable[k].defaultValue);
    // Must be an ASSERT: the next check dereferences the address.
    ASSERT_TRUE(row.address);
    EXPECT_EQ(*row.address, (Dpv1Address{kTable[k].slot, kTable[k].index}));
  }
}

using DataSetTest = Khx70Test;

TEST_F(DataSetTest, ANewInstanceHoldsTheDefaultsTheTagAndRegistersTwentyNineObjects) {
  // Value takes the data set's position, hence k + 1; position 0 is PVTypeTRD, checked on its own
  // below.
  for (std::size_t k = 0; k < kTable.size(); ++k) EXPECT_EQ(Value(k + 1), kTable[k].defaultValue);
  EXPECT_EQ(Value(0), u"0000");
  EXPECT_EQ(Core().Callback_GetTag(), u"KHX70-PP");
  EXPECT_EQ(Core().BusInformation().GetBusAddress(), 0);
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
  CPersistenceManager& persistence = Core().GetPersistenceManager();
  // The two counts differ: 29 objects are registered, while the repository lists 27 entries, as
  // many as the data set has rows.
  EXPECT_EQ(persistence.RegisteredCount(), 29u);
  const auto entries = persistence.Repository().Entries();
  ASSERT_EQ(entries.size(), 27u);
  EXPECT_EQ(entries.front().first, u"PVTypeTRD");
  // The last row of kTable, looked up by its full key; the bare export name is the key for
  // PVTypeTRD only.
  EXPECT_EQ(persistence.Repository().GetValue(u"m_dtmVariables.m_oChannel2TRD2").bstr(), u"00000000");
  std::u16string progId;
  EXPECT_EQ(dtm_->GetActiveXProgId(u"<FDT><FunctionCall functionId='1'/></FDT>", &progId), S_OK);
  EXPECT_EQ(progId, u"PrjKHX70PPDTM.UserCntrl");
}

}  // namespace
}  // namespace khx70::test
