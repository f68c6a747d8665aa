// The data set as the frame sees it: defaults of a new instance, the stored stream and its round
// trip into a new instance, and export and import through the parameter document.
#include "core_fixture.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "xml/dom.h"

namespace krn40::test {
namespace {

using DataSetTest = CoreTest;

std::vector<std::uint8_t> Save(Dtm& dtm, bool clearDirty = true) {
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  EXPECT_EQ(dtm.Save(stream.get(), clearDirty), S_OK);
  return stream->bytes();
}

TEST_F(DataSetTest, ANewInstanceHoldsTheDefaultsAndRegistersItsObjectsAndRepository) {
  EXPECT_EQ(Value(1), u"08");
  EXPECT_EQ(Value(80), u"0080");
  EXPECT_EQ(Value(118), u"00000000");
  EXPECT_EQ(Value(120), u"00");
  EXPECT_EQ(Value(0), u"0000");
  EXPECT_EQ(Core().Callback_GetTag(), u"KRN40");
  EXPECT_EQ(Core().BusInformation().GetBusAddressText(), u"0");
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
  CPersistenceManager& persistence = Core().GetPersistenceManager();
  EXPECT_EQ(persistence.RegisteredCount(), 123u);
  const auto entries = persistence.Repository().Entries();
  ASSERT_EQ(entries.size(), 121u);
  EXPECT_EQ(entries.front().first, u"PVTypeTRD");
  EXPECT_EQ(persistence.Repository().GetValue(u"m_dtmVariables.m_oTargetDI10").bstr(), u"08");
  std::u16string progId;
  EXPECT_EQ(dtm_->GetActiveXProgId(u"<FDT><FunctionCall functionId='2'/></FDT>", &progId), S_OK);
}

TEST_F(DataSetTest, SaveWritesTheHeaderAndTheSizeItReports) {
  std::uint64_t size = 0;
  ASSERT_EQ(dtm_->GetSizeMax(&size), S_OK);
  const auto bytes = Save(*dtm_);
  EXPECT_EQ(size, bytes.size());
  const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + 12);
  EXPECT_EQ(head, (std::vector<std::uint8_t>{0x48, 0, 0, 0, '7', 0, '8', 0, '6', 0, '7', 0}));
  const std::vector<std::uint8_t> counts(bytes.begin() + 76, bytes.begin() + 84);
  EXPECT_EQ(counts, (std::vector<std::uint8_t>{4, 0, 0, 0, 0x7B, 0, 0, 0}));
  EXPECT_EQ(Save(*dtm_), bytes);  // two saves without a change write the same bytes
  EXPECT_EQ(dtm_->IsDirty(), S_FALSE);
}

TEST_F(DataSetTest, AChangedDataSetSurvivesSaveAndLoadIntoANewInstance) {
  ASSERT_EQ(Write(u"92", RequestDocument({u"0A", u"01"})), S_OK);
  Core().DataSetVariable(120).SetValue(std::u16string(u"7F"));
  Core().BusInformation().SetBusAddress(42);
  const auto bytes = Save(*dtm_);

  com::ComPtr<Dtm> restored = CreateDtm();
  ASSERT_TRUE(restored);
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(bytes));
  ASSERT_EQ(restored->Load(stream.get()), S_OK);
  for (std::size_t row = 0; row < kDataSetSize; ++row)
    EXPECT_EQ(restored->Core().DataSetVariable(row).GetValue(), Value(row)) << row;
  EXPECT_EQ(restored->Core().DataSetVariable(1).GetValue(), u"0A");
  EXPECT_EQ(restored->Core().BusInformation().GetBusAddress(), 42);
  EXPECT_EQ(restored->Core().Callback_GetTag(), u"KRN40");
  VARIANT_BOOL ok = VARIANT_FALSE;
  restored->PrepareToRelease(&ok);
}

TEST_F(DataSetTest, ExportThenImportIntoAFreshInstanceCarriesValuesTagAndBusAddress) {
  Core().DataSetVariable(12).SetValue(std::u16string(u"01"));
  Core().DataSetVariable(0).SetValue(std::u16string(u"0102"));
  Core().BusInformation().SetBusAddress(9);
  std::u16string exported;
  ASSERT_EQ(dtm_->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  const auto names = document.SelectNodes(u"//fdt:DtmVariable/@name");
  ASSERT_EQ(names.size(), 121u);
  EXPECT_EQ(names.front().Text(), u"PVTypeTRD");
  EXPECT_EQ(names[1].Text(), u"TargetDI1");
  EXPECT_EQ(names.back().Text(), u"FailSafeValueDO8");
  std::u16string again;
  ASSERT_EQ(dtm_->GetParameters(u"", &again), S_OK);
  EXPECT_EQ(again, exported);  // a second export finds the section and replaces values only

  auto otherFrame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  com::ComPtr<Dtm> fresh = CreateNewDtm(otherFrame.get(), u"KRN40_2");
  ASSERT_TRUE(fresh);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(fresh->SetParameters(u"", exported, &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  for (std::size_t row = 0; row < kDataSetSize; ++row)
    EXPECT_EQ(fresh->Core().DataSetVariable(row).GetValue(), Value(row)) << row;
  EXPECT_EQ(
      fresh->Core().GetPersistenceManager().Repository().GetValue(u"m_dtmVariables.m_oInvertDI3").bstr(),
      u"01");
  EXPECT_EQ(fresh->Core().BusInformation().GetBusAddress(), 9);
  EXPECT_EQ(fresh->Core().Callback_GetTag(), Core().Callback_GetTag());
  fresh->PrepareToRelease(&ok);
}

TEST_F(DataSetTest, AnImportThatCannotBeUsedWholeChangesNothing) {
  std::u16string exported;
  ASSERT_EQ(dtm_->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  document.SelectSingleNode(u"//fdt:DtmVariable[@name='TargetDI1']/fdt:Value/fdt:Display")
      .SetAttribute(u"string", u"FF");
  document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Other");
  for (const std::u16string address : {u"300", u"", u"12x"}) {
    document.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", address);
    VARIANT_BOOL ok = VARIANT_TRUE;
    dtm_->SetParameters(u"", document.Xml(), &ok);  // the base library logs the refusal
    EXPECT_EQ(ok, VARIANT_FALSE) << Narrow(address);
    EXPECT_EQ(Value(1), u"08");
    EXPECT_EQ(Core().Callback_GetTag(), u"KRN40");
    EXPECT_EQ(Core().BusInformation().GetBusAddressText(), u"0");
    EXPECT_EQ(Core().GetPersistenceManager().Repository().GetValue(u"m_dtmVariables.m_oTargetDI1").bstr(),
              u"08");
  }
}

TEST_F(DataSetTest, AnImportOfSomeVariablesSetsThoseAndTheTag) {
  std::u16string exported;
  ASSERT_EQ(dtm_->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  xml::Node variables = document.SelectSingleNode(u"//fdt:DtmVariables");
  for (const xml::Node& v : document.SelectNodes(u"//fdt:DtmVariable"))
    if (v.GetAttribute(u"name") != u"InvertDO8") variables.RemoveChild(v);
  document.SelectSingleNode(u"//fdt:Display").SetAttribute(u"string", u"01");
  document.SelectSingleNode(u"//DtmDevice").RemoveAttribute(u"fdt:tag");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetParameters(u"", document.Xml(), &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  EXPECT_EQ(Value(117), u"01");
  EXPECT_EQ(Value(116), u"08");
  EXPECT_EQ(Core().Callback_GetTag(), u"");
}

}  // namespace
}  // namespace krn40::test
