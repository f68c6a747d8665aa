// The control's requests: the offline save (92), requests that cannot be taken, and page requests
// queued with their own copy. Reads 90 and 91 are in the family's every-device suite.
#include "devicedtm/krg60/data_set.h"
#include "dtmbase/logger.h"
#include "krg60_fixture.h"

namespace krg60::test {
namespace {

using RequestTest = Krg60Test;

TEST_F(RequestTest, OfflineSaveStoresEveryAttributeUnchangedAndMarksOnlyChangedVariables) {
  std::vector<std::u16string> values;
  for (std::size_t row = 1; row <= 36; ++row) values.push_back(Value(row));
  const std::vector<std::u16string> before = values;
  values[0] = u"01";
  values[5] = u"None";  // no value given: the variable keeps its text
  for (std::size_t row = 1; row <= 36; ++row) Core().DataSetVariable(row).ClearDirty();
  ASSERT_EQ(Write(u"92", values), S_OK);
  for (std::size_t row = 1; row <= 36; ++row) {
    EXPECT_EQ(Value(row), row == 6 ? before[5] : values[row - 1]) << row;
    EXPECT_EQ(Core().DataSetVariable(row).IsDirty(), row == 1) << row;
  }
  EXPECT_EQ(Value(0), u"0000");  // PVTypeTRD is not the control's
  EXPECT_TRUE(Replies().empty());
  ASSERT_EQ(Read(u"91"), S_OK);
  EXPECT_EQ(ReplyElements(Replies().back().second).front(), (TagValue{u"SensorTypeTrd1", u"01"}));
}

// One unusable value refuses the whole save: nothing stored, nothing marked changed, and a warning
// names each unusable variable and why.
TEST_F(RequestTest, AnOfflineSaveWithAnUnusableValueIsRefusedWholeAndLogsWhy) {
  for (std::size_t row = 0; row < kDataSetSize; ++row) Core().DataSetVariable(row).ClearDirty();
  CLogger::Instance().ClearEntries();
  std::vector<std::u16string> values(36, u"None");
  values[0] = u"01";    // usable
  values[3] = u"0102";  // ScaleOutTrd1: 2 bytes of 11
  values[4] = u"XY";    // SensorTypeTrd2
  EXPECT_EQ(Write(u"92", values), E_INVALIDARG);
  EXPECT_EQ(Value(1), u"66");
  for (std::size_t row = 0; row < kDataSetSize; ++row)
    EXPECT_FALSE(Core().DataSetVariable(row).IsDirty()) << row;
  std::vector<std::u16string> warnings;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if (entry.level == LOG_LEVEL_WARNING) warnings.push_back(entry.detail);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            u"Values refused, nothing stored: ScaleOutTrd1: the value '0102' has 2 bytes where the parameter "
            u"has 11; "
            u"SensorTypeTrd2: the value 'XY' is not hexadecimal text of whole bytes");
}

// A text the data set already holds is taken back unchanged whatever its form (a project stored by
// an earlier version may hold one of another length), so a control can always send what it read.
TEST_F(RequestTest, AnOfflineSaveMaySendBackATextTheDataSetHoldsWhateverItsForm) {
  Core().DataSetVariable(4).SetValue(std::u16string(u"0102"));
  std::vector<std::u16string> values;
  for (std::size_t row = 1; row <= 36; ++row) values.push_back(Value(row));
  values[0] = u"01";
  EXPECT_EQ(Write(u"92", values), S_OK);
  EXPECT_EQ(Value(1), u"01");
  EXPECT_EQ(Value(4), u"0102");
}

TEST_F(RequestTest, ARequestMissingAnAttributeItTakesIsRefusedAndChangesNothing) {
  std::u16string reply = u"kept";
  // A write takes all 36 attributes.
  EXPECT_EQ(dtm_->RequestWrite(u"92", RequestDocument({u"01"}, 35), &reply), E_POINTER);
  EXPECT_EQ(Value(1), u"66");
  // A read takes 11; more are not needed.
  EXPECT_EQ(dtm_->RequestRead(u"91", RequestDocument({}, 11), &reply), S_OK);
  EXPECT_EQ(dtm_->RequestRead(u"91", RequestDocument({}, 10), &reply), E_POINTER);
  EXPECT_EQ(dtm_->RequestRead(u"91", u"<ViewData><ControlData Attribute1='x'", &reply), E_POINTER);
  EXPECT_EQ(reply, u"kept");
  EXPECT_EQ(Replies().size(), 1u);
}

TEST_F(RequestTest, PageRequestsRunInArrivalOrderEachWithItsOwnAttributes) {
  Connect();
  ASSERT_EQ(Read(u"6", {u"4"}), S_OK);
  ASSERT_EQ(Write(u"5", {u"800000000001", u"9"}), S_OK);
  ASSERT_EQ(Read(u" 6x", {u"9"}), S_OK);  // leading blank and trailing letter: still code 6
  const auto replies = WaitForReplies(3);
  EXPECT_EQ(replies[0], (Update{600, replies[0].second}));
  EXPECT_EQ(ReplyElements(replies[0].second), (std::vector<TagValue>{{u"AISimulate", DeviceValue(4, 50)}}));
  EXPECT_EQ(replies[1], (Update{0, u""}));
  // The write reached AI 9 before the second read of it.
  EXPECT_EQ(ReplyElements(replies[2].second), (std::vector<TagValue>{{u"AISimulate", u"800000000001"}}));
  EXPECT_EQ(Accesses(), (std::vector<Access>{{4, 50, u""}, {9, 50, u"800000000001"}, {9, 50, u""}}));
}

class CodeWithoutPage : public Krg60Test,
                        public testing::WithParamInterface<std::pair<bool, std::u16string>> {};

TEST_P(CodeWithoutPage, IsAnsweredEmptyWithoutDeviceAccess) {
  Connect();
  const auto& [read, code] = GetParam();
  ASSERT_EQ(read ? Read(code) : Write(code), S_OK);
  EXPECT_EQ(WaitForReplies(1), (std::vector<Update>{{0, u""}}));
  EXPECT_TRUE(Accesses().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CodeWithoutPage,
    testing::Values(std::pair{true, std::u16string(u"0")}, std::pair{true, std::u16string(u"51")},
                    std::pair{true, std::u16string(u"abc")}, std::pair{true, std::u16string(u"92")},
                    std::pair{false, std::u16string(u"7")}, std::pair{false, std::u16string(u"39")},
                    std::pair{false, std::u16string(u"")}, std::pair{false, std::u16string(u"91")}));

TEST_F(RequestTest, WithTheDeviceConnectionClosedAPageAnswersEmptyAndTouchesNothing) {
  bus_.Unplug(kAddress);
  Connect(false);
  ASSERT_EQ(Read(u"1"), S_OK);
  ASSERT_EQ(Write(u"1", {u"41"}), S_OK);
  EXPECT_EQ(WaitForReplies(2), (std::vector<Update>{{0, u""}, {0, u""}}));
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
}

}  // namespace
}  // namespace krg60::test
