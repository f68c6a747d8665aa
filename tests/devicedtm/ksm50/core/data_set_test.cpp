// The KSM50-P data set as the frame sees it: the table and the defaults of a new instance. The stored
// stream's round trip and export and import are in the family's every-device suite.
#include "ksm50_fixture.h"

namespace ksm50::test {
namespace {

using ksm::test::Update;
using DataSetTest = Ksm50Test;

// One expected entry of the data set. Row k is compared with table entry k + 1, because entry 0,
// PVTypeTRD, has no address and is checked on its own.
struct Row {
  const char16_t* name;
  // Hex text, two characters to a byte: "040A" is two bytes, "00000000" four.
  const char16_t* defaultValue;
  int slot;
  int index;
};

// The data set in its stored order, as the device's parameters hold it.
const Row kRows[] = {
    {u"TargetAI", u"08", 1, 21},
    {u"OutScaleAI", u"44FA000000000000047E00", 1, 28},
    {u"ChannelAI", u"0000", 1, 30},
    {u"DampingAI", u"00000000", 1, 32},
    {u"FailSafeTypeAI", u"00", 1, 33},
    {u"FailSafeValueAI", u"00000000", 1, 34},
    {u"TargetTOT", u"08", 2, 21},
    {u"ModeTOT", u"00", 2, 30},
    {u"ChannelTOT", u"0000", 2, 28},
    {u"UnitTOT", u"040A", 2, 27},
    {u"FailSafeTypeTOT", u"00", 2, 31},
    {u"SetTotalTOT", u"00", 2, 29},
    {u"PresetValueTOT", u"00000000", 2, 32},
    {u"InputUnitScaleTRD", u"047E", 3, 46},
    {u"InputScaleTRD", u"44FA000000000000", 3, 50},
    {u"OutputUnitScaleTRD", u"047E", 3, 35},
    {u"OutScaleTRD", u"44FA000000000000", 3, 51},
    {u"PrimaryValueTypeTRD", u"0000", 3, 36},
    {u"LinearizationTypeTRD", u"00", 3, 49},
    {u"FlowLinSqrtTRD", u"00000000", 3, 53},
    {u"LowFlowCutOffTRD", u"00000000", 3, 52},
    {u"TempUnitTRD", u"03E9", 3, 44},
};

// Order counts as much as content: entries are compared by position, so a variable inserted or
// moved in the table fails every row it shifts.
TEST_F(DataSetTest, TheTableNamesEveryVariableWithItsKeyDefaultAndAddress) {
  const auto& table = Core().Identity().dataSet();
  // 22 rows and PVTypeTRD make 23. Asserted, since the loop below indexes the table up to the
  // number of rows.
  ASSERT_EQ(table.size(), std::size(kRows) + 1);
  krn::test::ExpectDataSetLengths(table, sim::Ksm50Profile());
  EXPECT_EQ(table[0].name, u"PVTypeTRD");
  EXPECT_EQ(table[0].key, u"PVTypeTRD");
  EXPECT_EQ(table[0].defaultValue, u"0000");
  EXPECT_FALSE(table[0].address.has_value());
  for (std::size_t k = 0; k < std::size(kRows); ++k) {
    const auto& variable = table[k + 1];
    EXPECT_EQ(variable.name, kRows[k].name);
    // The key is the name behind a fixed prefix, so TargetAI becomes m_dtmVariables.m_oTargetAI;
    // PVTypeTRD above is its own key without one.
    EXPECT_EQ(variable.key, u"m_dtmVariables.m_o" + std::u16string(kRows[k].name));
    EXPECT_EQ(variable.defaultValue, kRows[k].defaultValue);
    // An assertion, because the next lines dereference the optional address.
    ASSERT_TRUE(variable.address.has_value());
    EXPECT_EQ(variable.address->slot, kRows[k].slot) << Narrow(variable.name);
    EXPECT_EQ(variable.address->index, kRows[k].index) << Narrow(variable.name);
  }
}

TEST_F(DataSetTest, ANewInstanceHoldsTheDefaultsAndRegistersTagBusInformationAndVariables) {
  EXPECT_EQ(Value(0), u"0000");
  for (std::size_t k = 0; k < std::size(kRows); ++k) EXPECT_EQ(Value(k + 1), kRows[k].defaultValue);
  EXPECT_EQ(Core().Callback_GetTag(), u"KSM50-P");
  EXPECT_EQ(Core().BusInformation().GetBusAddress(), 0);
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
  CPersistenceManager& persistence = Core().GetPersistenceManager();
  // Two more than the 23 repository entries checked below, so two of the registered items add no
  // entry of their own.
  EXPECT_EQ(persistence.RegisteredCount(), 25u);
  const auto entries = persistence.Repository().Entries();
  ASSERT_EQ(entries.size(), 23u);
  EXPECT_EQ(entries.front().first, u"PVTypeTRD");
  // The lookup takes the prefixed key, not the bare name in kRows.
  EXPECT_EQ(persistence.Repository().GetValue(u"m_dtmVariables.m_oUnitTOT").bstr(), u"040A");
  std::u16string progId;
  EXPECT_EQ(dtm_->GetActiveXProgId(u"<FDT><FunctionCall functionId='1'/></FDT>", &progId), S_OK);
  EXPECT_EQ(progId, u"PrjKSM50PDTM.UserCntrl");
}

}  // namespace
}  // namespace ksm50::test
