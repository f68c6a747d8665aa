// The control's requests the family core answers alike for every device: the online state (90), the
// offline data set (91) and the offline save (92).
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"

namespace family::test {
namespace {

using Requests = EveryDevice;
using krn::test::ReplyElements;
using krn::test::TagValue;
using krn::test::WaitUntil;

constexpr char16_t kOnline[] = u"<DTMInfo state='Online' />";
constexpr char16_t kOffline[] = u"<DTMInfo state='OffLine' />";

TEST_P(Requests, OnlineStateIsOfflineUntilTheConnectAndAgainAfterTheRelease) {
  ASSERT_EQ(Read(u"90"), S_OK);
  EXPECT_EQ(Replies(), (std::vector<Update>{{0, kOffline}}));
  Connect();
  ASSERT_EQ(Read(u"90"), S_OK);
  // Answered at once, then the queued command's empty reply.
  ASSERT_TRUE(WaitUntil([&] { return Replies().size() >= 3; }));
  EXPECT_EQ(Replies(), (std::vector<Update>{{0, kOffline}, {0, kOnline}, {0, u""}}));
  EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
  ReleaseCommunication();
  ASSERT_EQ(Read(u"90"), S_OK);
  EXPECT_EQ(Replies().back(), (Update{0, kOffline}));
}

TEST_P(Requests, TheOfflineDataSetListsEveryDeviceVariableWithItsValue) {
  Core().DataSetVariable(2).SetValue(std::u16string(u"0A0B"));
  ASSERT_EQ(Read(u"91"), S_OK);
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].first, 9100);
  std::vector<TagValue> expected;
  for (std::size_t row = 1; row < Table().size(); ++row) expected.push_back({Table()[row].name, Value(row)});
  EXPECT_EQ(ReplyElements(replies[0].second), expected);
}

TEST_P(Requests, TheOfflineSaveStoresItsValuesAndMarksOnlyTheChangedVariables) {
  std::vector<std::u16string> values;
  for (std::size_t row = 1; row <= Identity().offlineSaveValues; ++row) values.push_back(Value(row));
  values[0] = values[0] == u"01" ? u"02" : u"01";
  for (std::size_t row = 1; row < Table().size(); ++row) Core().DataSetVariable(row).ClearDirty();
  ASSERT_EQ(Write(u"92", values), S_OK);
  for (std::size_t row = 1; row <= values.size(); ++row) {
    EXPECT_EQ(Value(row), values[row - 1]) << row;
    EXPECT_EQ(Core().DataSetVariable(row).IsDirty(), row == 1) << row;
  }
  EXPECT_EQ(Value(0), u"0000");  // PVTypeTRD is not the control's
  EXPECT_TRUE(Replies().empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, Requests, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
