// The KRG60-P's data set as the frame sees it: the defaults of a new instance. What every device does
// with its data set (an import that names some variables among it) is in the family's every-device
// suite.
#include "devicedtm/krg60/data_set.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "krg60_fixture.h"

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

}  // namespace
}  // namespace krg60::test
