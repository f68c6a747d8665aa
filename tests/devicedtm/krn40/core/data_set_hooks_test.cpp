// The KRN40-P's data set as the frame sees it: the defaults of a new instance and the stored stream's
// header. What every device does with its data set (an import of some variables among it) is in the
// family's every-device suite.
#include "core_fixture.h"
#include "dtmbase/persistence/persistence_manager.h"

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

}  // namespace
}  // namespace krn40::test
