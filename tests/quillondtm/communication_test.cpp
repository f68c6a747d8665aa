// Setting and releasing QuillonDTM's communication: the job handler's start and shutdown, the
// shutdown progress, the state it leaves, and the links it closes.
#include <thread>

#include "dtmbase/release_threads.h"
#include "quillon_fixture.h"
#include "support/clock_helpers.h"

namespace quillon_test {
namespace {

using sim::DriverMethod;

class QuillonCommunicationTest : public QuillonTest {
 protected:
  void SetUp() override {
    QuillonTest::SetUp();
    bus.Plug(5, Slave(0x0C63, {{3, 9, {0x01}}}));
    bus.Plug(7, Slave(0x0C64, {{3, 9, {0x02}}}));
  }
};

TEST_F(QuillonCommunicationTest, NoRequestIsTakenBeforeTheCommunicationIsSet) {
  auto quillon = NewQuillon(false);
  auto requester = RequesterOn(*quillon);
  EXPECT_FALSE(requester->SendConnect(u"c", 5));
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon->SetCommunication(parent.get(), &ok), S_OK);
  EXPECT_EQ(quillon->Core().GetState(), DtmState::CommunicationSet);
  EXPECT_FALSE(requester->Connect(5).empty());
}

TEST_F(QuillonCommunicationTest, TheReleaseRunsTheQueuedJobsFirstThenClosesEveryLinkAndTellsTheFrame) {
  auto quillon = NewQuillon();
  auto first = RequesterOn(*quillon);
  auto second = RequesterOn(*quillon);
  const std::u16string a = first->Connect(5);
  const std::u16string b = second->Connect(7);
  ASSERT_EQ(quillon->Core().GetState(), DtmState::Online);
  ASSERT_EQ(host.ConnectedObjects(), 2);

  timing::ManualClock clock;
  host.HangMethod(DriverMethod::Read);
  ASSERT_TRUE(first->SendRead(u"r0", a, 3, 9));
  ASSERT_TRUE(host.WaitForHungCalls(1, 5s));
  ASSERT_TRUE(first->SendRead(u"r1", a, 3, 9));
  ASSERT_TRUE(second->SendRead(u"r2", b, 3, 9));
  int answeredWhenTold = -1;
  frame->onPrepared = [&] {
    answeredWhenTold = int(first->Answer(u"r0", 0ms).has_value()) +
                       int(first->Answer(u"r1", 0ms).has_value()) +
                       int(second->Answer(u"r2", 0ms).has_value());
  };

  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon->PrepareToReleaseCommunication(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // The shutdown progress ticks on the clock while a job still runs (far from the call's 30 s limit).
  ASSERT_TRUE(krn::test::AdvanceUntil(
      clock, [&] { return frame->Progress().size() >= 2; }, 500ms, 50ms));
  EXPECT_EQ(frame->PreparedToReleaseCount(), 0);  // a job still runs
  host.ReleaseMethod(DriverMethod::Read);
  ASSERT_TRUE(frame->WaitPreparedToRelease(1, 10s));
  quillon->Core().JoinShutdown();

  EXPECT_EQ(answeredWhenTold, 3);
  EXPECT_EQ(quillon->Core().GetState(), DtmState::CommunicationSet);
  EXPECT_EQ(quillon->Core().OpenLinkCount(), 0u);
  EXPECT_EQ(host.LiveObjects(), 0);
  EXPECT_EQ(host.ConnectedObjects(), 0);
  EXPECT_EQ(CallsOf(DriverMethod::Disconnect).size(), 2u);

  const auto progress = frame->Progress();
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front().title, u"Shutdown ... Please wait...");
  EXPECT_TRUE(progress.front().show);
  bool advanced = false;
  for (const auto& report : progress)
    advanced |= report.title == u"Shutdown ... Please wait..." && report.percent == 10;
  EXPECT_TRUE(advanced);
  EXPECT_FALSE(progress.back().show);
}

TEST_F(QuillonCommunicationTest, ACommunicationSetAgainAfterAReleaseServesNewConnections) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  requester->Connect(5);
  ReleaseCommunication(*quillon);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon->ReleaseCommunication(&ok), S_OK);
  EXPECT_EQ(quillon->Core().GetState(), DtmState::Configured);
  ASSERT_EQ(quillon->SetCommunication(parent.get(), &ok), S_OK);
  const std::u16string reference = requester->Connect(5);
  EXPECT_EQ(requester->Read(reference, 3, 9), u"01");
}

TEST_F(QuillonCommunicationTest, OnlyTheMovesBetweenConfiguredAndCommunicationSetChangeTheFunctions) {
  auto quillon = NewQuillon(false);
  const int before = frame->FunctionChangedCount();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon->SetCommunication(parent.get(), &ok), S_OK);
  EXPECT_EQ(frame->FunctionChangedCount(), before + 1);
  auto requester = RequesterOn(*quillon);
  requester->Connect(5);           // CommunicationSet -> Online: no change of the functions
  ReleaseCommunication(*quillon);  // Online -> CommunicationSet, forced: none either
  EXPECT_EQ(frame->FunctionChangedCount(), before + 1);
  ASSERT_EQ(quillon->ReleaseCommunication(&ok), S_OK);
  EXPECT_EQ(frame->FunctionChangedCount(), before + 2);
}

TEST_F(QuillonCommunicationTest, ReleasingTheDtmWithOpenConnectionsLeavesNoServerObject) {
  auto quillon = NewQuillon();
  RequesterOn(*quillon)->Connect(5);
  RequesterOn(*quillon)->Connect(7);
  ASSERT_EQ(host.LiveObjects(), 2);
  quillons.clear();
  owned.clear();
  ReleaseDtm(*quillon);
  quillon.reset();
  quillon::CDTMCoreImpl::WaitForEndedInstances();  // it ends on a thread of its own
  EXPECT_EQ(host.LiveObjects(), 0);
}

// Without the shutdown thread, and with no thread at all for the release (its progress ticker
// refused too), the release still runs whole within the call before the frame is told.
TEST_F(QuillonCommunicationTest, WithoutAShutdownThreadTheReleaseCompletesWithinTheCall) {
  for (const bool noThreadAtAll : {false, true}) {
    SCOPED_TRACE(noThreadAtAll ? "every thread refused" : "shutdown thread refused");
    auto quillon = NewQuillon(true, noThreadAtAll ? u"Quillon2" : u"Quillon1");
    auto requester = RequesterOn(*quillon);
    ASSERT_FALSE(requester->Connect(5).empty());
    const int told = frame->PreparedToReleaseCount();
    quillon::CDTMCoreImpl::FailShutdownThreadForTests(true);
    dtmbase::RefuseReleaseThreadsForTests(noThreadAtAll);
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = quillon->PrepareToReleaseCommunication(&ok);
    quillon::CDTMCoreImpl::FailShutdownThreadForTests(false);
    dtmbase::RefuseReleaseThreadsForTests(false);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(frame->PreparedToReleaseCount(), told + 1);  // told before the call returned
    EXPECT_EQ(quillon->Core().GetState(), DtmState::CommunicationSet);
    EXPECT_EQ(quillon->Core().OpenLinkCount(), 0u);
    EXPECT_EQ(host.ConnectedObjects(), 0);
  }
}

}  // namespace
}  // namespace quillon_test
