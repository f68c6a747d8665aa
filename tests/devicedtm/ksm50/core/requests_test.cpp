// What becomes of requests while no worker runs and of requests that cannot be parsed. Reads 90 and
// 91, the offline store (write 92) and transfer requests without the communication are in the
// family's every-device suite.
#include <chrono>
#include <thread>

#include "devicedtm/family/online_state.h"
#include "dtmbase/closing_threads.h"
#include "ksm50_fixture.h"

namespace ksm50::test {
namespace {

using ksm::test::ReplyElements;
using ksm::test::TagValue;
using RequestTest = Ksm50Test;

TEST_F(RequestTest, ARequestThatCannotBeParsedFailsAndQueuesNothing) {
  Connect();
  std::u16string reply;
  EXPECT_TRUE(FAILED(dtm_->RequestRead(u"1", u"<ViewData><ControlData Attribute1='x'/></ViewData>", &reply)));
  EXPECT_TRUE(FAILED(dtm_->RequestWrite(u"92", u"not xml", &reply)));
  EXPECT_TRUE(FAILED(dtm_->RequestRead(u"90", ksm::test::RequestDocument({}, 12), &reply)));
  EXPECT_EQ(Value(1), u"08");
  WaitForWorker();
  EXPECT_TRUE(TakeAccesses().empty());
}

TEST_F(RequestTest, CommandsRunInOrderEachWithItsOwnCodeAndValues) {
  Connect();
  ASSERT_EQ(Read(u"13"), S_OK);
  ASSERT_EQ(Write(u"10", {u"0102030405AA"}), S_OK);
  ASSERT_EQ(Read(u"13"), S_OK);
  const auto first = NextUpdate();
  EXPECT_EQ(first.first, 1300);
  EXPECT_EQ(NextUpdate(), (ksm::test::Update{0, u""}));
  const auto third = NextUpdate();
  EXPECT_EQ(ReplyElements(third.second), (std::vector<TagValue>{{u"AISimulate", u"0102030405AA"}}));
}

TEST_F(RequestTest, SettingTheCommunicationTellsTheFrameThatTheFunctionsChanged) {
  bus_.Unplug(kAddress);  // no connect, so no online functions either
  const std::size_t before = frame_->Log().Count("OnFunctionChanged");
  Connect(false);
  WaitForWorker();
  EXPECT_EQ(frame_->Log().Count("OnFunctionChanged"), before + 1);
}

TEST_F(RequestTest, AnInstanceReleasedWhileAPageRunsLetsThePageEndFirst) {
  Connect();
  bus_.HangAccesses(kAddress);
  ASSERT_EQ(Read(u"26"), S_OK);
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bus_.ReleaseHang(kAddress);
  });
  // The frame lets go of the instance without releasing its communication first.
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm_->PrepareToRelease(&ok);
  PumpApartment();
  dtm_.reset();
  releaser.join();
  dtmbase::WaitForClosingThreads();  // the instance ends on a thread of its own
  // The page ran on to its end (its later reads fail once the instance let go of its channel) while
  // everything it uses was still there.
  EXPECT_FALSE(bus_.AccessLog(kAddress).empty());
}

}  // namespace
}  // namespace ksm50::test
