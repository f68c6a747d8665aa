// The KSM50-P data set as the frame sees it: the table, the defaults of a new instance, the stored
// stream and its round trip into a new instance, export and import through the parameter document.
#include "com/stream.h"
#include "ksm50_fixture.h"
#include "xml/dom.h"

namespace ksm50::test {
namespace {

using ksm::test::Update;
using DataSetTest = Ksm50Test;

struct Row {
  const char16_t* name;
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

std::vector<std::uint8_t> Save(Ksm50Test::Dtm& dtm) {
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  EXPECT_EQ(dtm.Save(stream.get(), true), S_OK);
  return stream->bytes();
}

TEST_F(DataSetTest, TheTableNamesEveryVariableWithItsKeyDefaultAndAddress) {
  const auto& table = Core().Identity().dataSet();
  ASSERT_EQ(table.size(), std::size(kRows) + 1);
  krn::test::ExpectDataSetLengths(table, sim::Ksm50Profile());
  EXPECT_EQ(table[0].name, u"PVTypeTRD");
  EXPECT_EQ(table[0].key, u"PVTypeTRD");
  EXPECT_EQ(table[0].defaultValue, u"0000");
  EXPECT_FALSE(table[0].address.has_value());
  for (std::size_t k = 0; k < std::size(kRows); ++k) {
    const auto& variable = table[k + 1];
    EXPECT_EQ(variable.name, kRows[k].name);
    EXPECT_EQ(variable.key, u"m_dtmVariables.m_o" + std::u16string(kRows[k].name));
    EXPECT_EQ(variable.defaultValue, kRows[k].defaultValue);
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
  EXPECT_EQ(persistence.RegisteredCount(), 25u);
  const auto entries = persistence.Repository().Entries();
  ASSERT_EQ(entries.size(), 23u);
  EXPECT_EQ(entries.front().first, u"PVTypeTRD");
  EXPECT_EQ(persistence.Repository().GetValue(u"m_dtmVariables.m_oUnitTOT").bstr(), u"040A");
  std::u16string progId;
  EXPECT_EQ(dtm_->GetActiveXProgId(u"<FDT><FunctionCall functionId='1'/></FDT>", &progId), S_OK);
  EXPECT_EQ(progId, u"PrjKSM50PDTM.UserCntrl");
}

TEST_F(DataSetTest, AChangedDataSetSurvivesSaveAndLoadIntoANewInstance) {
  ASSERT_EQ(Write(u"92", {u"0A", u"42C8000000000000047E00"}), S_OK);
  Core().DataSetVariable(22).SetValue(std::u16string(u"03EA"));
  Core().BusInformation().SetBusAddress(42);
  const auto bytes = Save(*dtm_);

  com::ComPtr<Dtm> restored = CreateDtm();
  ASSERT_TRUE(restored);
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(bytes));
  ASSERT_EQ(restored->Load(stream.get()), S_OK);
  for (std::size_t row = 0; row <= std::size(kRows); ++row)
    EXPECT_EQ(restored->Core().DataSetVariable(row).GetValue(), Value(row)) << row;
  EXPECT_EQ(restored->Core().DataSetVariable(1).GetValue(), u"0A");
  EXPECT_EQ(restored->Core().DataSetVariable(22).GetValue(), u"03EA");
  EXPECT_EQ(restored->Core().BusInformation().GetBusAddress(), 42);
  EXPECT_EQ(restored->Core().Callback_GetTag(), u"KSM50-P");
  Release(restored, frame_.get());
}

TEST_F(DataSetTest, ExportThenImportIntoAFreshInstanceCarriesValuesTagAndBusAddress) {
  Core().DataSetVariable(9).SetValue(std::u16string(u"0101"));
  Core().DataSetVariable(0).SetValue(std::u16string(u"0102"));
  Core().BusInformation().SetBusAddress(9);
  std::u16string exported;
  ASSERT_EQ(dtm_->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  const auto names = document.SelectNodes(u"//fdt:DtmVariable/@name");
  ASSERT_EQ(names.size(), 23u);
  EXPECT_EQ(names.front().Text(), u"PVTypeTRD");
  for (std::size_t k = 0; k < std::size(kRows); ++k) EXPECT_EQ(names[k + 1].Text(), kRows[k].name);

  auto otherFrame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  com::ComPtr<Dtm> fresh = CreateNew(otherFrame.get(), u"KSM_2");
  ASSERT_TRUE(fresh);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(fresh->SetParameters(u"", exported, &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  for (std::size_t row = 0; row <= std::size(kRows); ++row)
    EXPECT_EQ(fresh->Core().DataSetVariable(row).GetValue(), Value(row)) << row;
  EXPECT_EQ(
      fresh->Core().GetPersistenceManager().Repository().GetValue(u"m_dtmVariables.m_oChannelTOT").bstr(),
      u"0101");
  EXPECT_EQ(fresh->Core().BusInformation().GetBusAddress(), 9);
  EXPECT_EQ(fresh->Core().Callback_GetTag(), u"KSM50-P");
  Release(fresh, otherFrame.get());
}

TEST_F(DataSetTest, AnImportThatCannotBeUsedWholeChangesNothing) {
  std::u16string exported;
  ASSERT_EQ(dtm_->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  document.SelectSingleNode(u"//fdt:DtmVariable[@name='TargetAI']/fdt:Value/fdt:Display")
      .SetAttribute(u"string", u"FF");
  document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Other");
  document.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", u"300");
  VARIANT_BOOL ok = VARIANT_TRUE;
  dtm_->SetParameters(u"", document.Xml(), &ok);  // the base library logs the refusal
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(Value(1), u"08");
  EXPECT_EQ(Core().Callback_GetTag(), u"KSM50-P");
  EXPECT_EQ(Core().BusInformation().GetBusAddress(), 0);
  EXPECT_EQ(Core().GetPersistenceManager().Repository().GetValue(u"m_dtmVariables.m_oTargetAI").bstr(),
            u"08");
}

TEST_F(DataSetTest, AnImportOfSomeVariablesSetsOnlyThoseEachFromItsOwnElement) {
  std::u16string exported;
  ASSERT_EQ(dtm_->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  xml::Node variables = document.SelectSingleNode(u"//fdt:DtmVariables");
  for (const xml::Node& v : document.SelectNodes(u"//fdt:DtmVariable")) {
    const std::u16string name = v.GetAttribute(u"name").value_or(u"");
    if (name != u"DampingAI" && name != u"TempUnitTRD") variables.RemoveChild(v);
  }
  document.SelectSingleNode(u"//fdt:DtmVariable[@name='DampingAI']//fdt:Display")
      .SetAttribute(u"string", u"3F800000");
  document.SelectSingleNode(u"//fdt:DtmVariable[@name='TempUnitTRD']//fdt:Display")
      .SetAttribute(u"string", u"03EA");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetParameters(u"", document.Xml(), &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  EXPECT_EQ(Value(4), u"3F800000");
  EXPECT_EQ(Value(22), u"03EA");
  EXPECT_EQ(Value(3), u"0000");
  EXPECT_EQ(Value(10), u"040A");
}

}  // namespace
}  // namespace ksm50::test
