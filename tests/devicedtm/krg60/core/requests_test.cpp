// The control's requests: requests that cannot be taken, and page requests queued with their own
// copy. Reads 90 and 91 and the offline save (92) are in the family's every-device suite.
#include "devicedtm/krg60/data_set.h"
#include "dtmbase/logger.h"
#include "krg60_fixture.h"

namespace krg60::test {
namespace {

using RequestTest = Krg60Test;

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
