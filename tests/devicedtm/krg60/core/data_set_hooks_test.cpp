// The KRG60-P's data set as the frame sees it: the defaults of a new instance and an import that
// names one variable. What every device does with its data set is in the family's every-device
// suite.
#include "com/stream.h"
#include "devicedtm/krg60/data_set.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "krg60_fixture.h"
#include "xml/dom.h"

namespace krg60::test {
namespace {

using DataSetTest = Krg60Test;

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
