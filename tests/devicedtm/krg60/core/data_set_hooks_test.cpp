// The data set as the frame sees it: defaults of a new instance, the stored stream and its round
// trip into a new instance, and export and import through the parameter document.
#include "com/stream.h"
#include "devicedtm/krg60/data_set.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "krg60_fixture.h"
#include "xml/dom.h"

namespace krg60::test {
namespace {

using DataSetTest = Krg60Test;

std::vector<std::uint8_t> Save(Dtm& dtm) {
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  EXPECT_EQ(dtm.Save(stream.get(), true), S_OK);
  return stream->bytes();
}

com::ComPtr<Dtm> NewInstance(fdt::IFdtContainer* frame, const std::u16string& systemTag) {
  com::ComPtr<Dtm> dtm = CreateDtm();
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (!dtm || dtm->InitNew() != S_OK || dtm->Environment(systemTag, frame, &ok) != S_OK || !ok) return {};
  if (dtm->InitNew(DeviceTypeText(), &ok) != S_OK || !ok || dtm->Config(u"", &ok) != S_OK) return {};
  return dtm;
}

TEST_F(DataSetTest, ANewInstanceHoldsTheDefaultsRegistersThirtyNineObjectsAndItsRepository) {
  EXPECT_EQ(Value(0), u"0000");
  EXPECT_EQ(Value(1), u"66");
  EXPECT_EQ(Value(36), u"41A000004080000004BB00");
  EXPECT_EQ(Core().Callback_GetTag(), u"KRG60-P");
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
  CPersistenceManager& persistence = Core().GetPersistenceManager();
  EXPECT_EQ(persistence.RegisteredCount(), 39u);
  const auto entries = persistence.Repository().Entries();
  ASSERT_EQ(entries.size(), 37u);
  EXPECT_EQ(persistence.Repository().GetValue(u"PVTypeTRD").bstr(), u"0000");
  EXPECT_EQ(persistence.Repository().GetValue(u"m_dtmVariables.m_oScaleOutTrd3").bstr(),
            u"44548000C348000003E900");
  // Both user-interface functions open the KRG60-P control.
  for (const char16_t* call :
       {u"<FDT><FunctionCall functionId='1'/></FDT>", u"<FDT><FunctionCall functionId='2'/></FDT>"}) {
    std::u16string progId;
    EXPECT_EQ(dtm_->GetActiveXProgId(call, &progId), S_OK);
    EXPECT_EQ(progId, u"PrjKRG60PDTM.UserCntrl");
  }
}

TEST_F(DataSetTest, AChangedDataSetSurvivesSaveAndLoadIntoANewInstance) {
  ASSERT_EQ(Write(u"92", {u"0A", u"01"}), S_OK);
  Core().DataSetVariable(36).SetValue(std::u16string(u"42C80000000000000000FF00"));
  const auto bytes = Save(*dtm_);
  com::ComPtr<Dtm> restored = CreateDtm();
  ASSERT_TRUE(restored);
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(bytes));
  ASSERT_EQ(restored->Load(stream.get()), S_OK);
  for (std::size_t row = 0; row < kDataSetSize; ++row)
    EXPECT_EQ(restored->Core().DataSetVariable(row).GetValue(), Value(row)) << row;
  EXPECT_EQ(restored->Core().DataSetVariable(1).GetValue(), u"0A");
  EXPECT_EQ(restored->Core().DataSetVariable(3).GetValue(), u"00");  // "None": no value given
  EXPECT_EQ(restored->Core().BusInformation().GetBusAddress(), kAddress);
  EXPECT_EQ(restored->Core().Callback_GetTag(), u"KRG60-P");
  EXPECT_EQ(restored->Core().GetPersistenceManager().RegisteredCount(), 39u);
  VARIANT_BOOL ok = VARIANT_FALSE;
  restored->PrepareToRelease(&ok);
}

TEST_F(DataSetTest, ExportThenImportIntoAFreshInstanceCarriesValuesTagAndBusAddress) {
  Core().DataSetVariable(12).SetValue(std::u16string(u"4120000000000000044100"));
  Core().DataSetVariable(0).SetValue(std::u16string(u"0102"));
  std::u16string exported;
  ASSERT_EQ(dtm_->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  const auto names = document.SelectNodes(u"//fdt:DtmVariable/@name");
  ASSERT_EQ(names.size(), 37u);
  EXPECT_EQ(names.front().Text(), u"PVTypeTRD");
  EXPECT_EQ(names[1].Text(), u"SensorTypeTrd1");
  EXPECT_EQ(names.back().Text(), u"ScaleOutTrd10");
  EXPECT_EQ(document.SelectSingleNode(u"//DtmDevice/@fdt:tag").Text(), u"KRG60-P");

  auto otherFrame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  com::ComPtr<Dtm> fresh = NewInstance(otherFrame.get(), u"KRG60_2");
  ASSERT_TRUE(fresh);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(fresh->SetParameters(u"", exported, &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  for (std::size_t row = 0; row < kDataSetSize; ++row)
    EXPECT_EQ(fresh->Core().DataSetVariable(row).GetValue(), Value(row)) << row;
  EXPECT_EQ(
      fresh->Core().GetPersistenceManager().Repository().GetValue(u"m_dtmVariables.m_oScaleOutTrd3").bstr(),
      u"4120000000000000044100");
  EXPECT_EQ(fresh->Core().BusInformation().GetBusAddress(), kAddress);
  fresh->PrepareToRelease(&ok);
}

TEST_F(DataSetTest, AnImportWithAnUnusableBusAddressChangesNothing) {
  std::u16string exported;
  ASSERT_EQ(dtm_->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  document.SelectSingleNode(u"//fdt:DtmVariable[@name='SensorTypeTrd1']/fdt:Value/fdt:Display")
      .SetAttribute(u"string", u"01");
  document.SelectSingleNode(u"//DtmDevice").SetAttribute(u"fdt:tag", u"Other");
  document.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", u"300");
  VARIANT_BOOL ok = VARIANT_TRUE;
  dtm_->SetParameters(u"", document.Xml(), &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(Value(1), u"66");
  EXPECT_EQ(Core().Callback_GetTag(), u"KRG60-P");
  EXPECT_EQ(Core().BusInformation().GetBusAddress(), kAddress);
}

TEST_F(DataSetTest, AnImportNamingOneVariableSetsOnlyThatOneAndItsRepositoryEntry) {
  std::u16string exported;
  ASSERT_EQ(dtm_->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(exported));
  xml::Node variables = document.SelectSingleNode(u"//fdt:DtmVariables");
  for (const xml::Node& v : document.SelectNodes(u"//fdt:DtmVariable"))
    if (v.GetAttribute(u"name") != u"ScaleOutTrd3") variables.RemoveChild(v);
  document.SelectSingleNode(u"//fdt:Display").SetAttribute(u"string", u"42C8000000000000047E00");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetParameters(u"", document.Xml(), &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  EXPECT_EQ(Value(12), u"42C8000000000000047E00");
  EXPECT_EQ(Value(11), u"00");  // RJTypeTrd3 keeps its default
  EXPECT_EQ(Value(13), u"66");
  EXPECT_EQ(Core().GetPersistenceManager().Repository().GetValue(u"m_dtmVariables.m_oScaleOutTrd3").bstr(),
            u"42C8000000000000047E00");
}

}  // namespace
}  // namespace krg60::test
