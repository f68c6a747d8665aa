// Setting and releasing QuillonDTM's communication: the job handler's start and shutdown, the
// shutdown progress, the state it leaves, and the links it closes.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "dtmbase/release_threads.h"
#include "quillon_fixture.h"
#include "support/clock_helpers.h"
#include "support/device_dtm_helpers.h"
#include "timing/clock.h"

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
// refused too, by the base library's switch alone or with the shutdown's own), the release still
// runs whole within the call before the frame is told.
TEST_F(QuillonCommunicationTest, WithoutAShutdownThreadTheReleaseCompletesWithinTheCall) {
  struct Refusal {
    const char* name;
    const char16_t* tag;
    bool shutdownThread;
    bool everyReleaseThread;
  };
  for (const Refusal refusal : {Refusal{"shutdown thread refused", u"Quillon1", true, false},
                                Refusal{"every thread refused", u"Quillon2", true, true},
                                Refusal{"every release thread refused", u"Quillon3", false, true}}) {
    SCOPED_TRACE(refusal.name);
    auto quillon = NewQuillon(true, refusal.tag);
    auto requester = RequesterOn(*quillon);
    ASSERT_FALSE(requester->Connect(5).empty());
    const int told = frame->PreparedToReleaseCount();
    quillon::CDTMCoreImpl::FailShutdownThreadForTests(refusal.shutdownThread);
    dtmbase::RefuseReleaseThreadsForTests(refusal.everyReleaseThread);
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

// The frame's own thread: a notice a DTM thread sends is taken there while the notifier waits, as a
// call from the DTM's apartment into the frame's is. A wait that passes the watchdog moves the
// test's clock on by a second (so every call still under way is seen as late) and gives up, so that
// a call blocked behind the notifier fails the test instead of hanging it.
class FrameApartmentThread {
 public:
  explicit FrameApartmentThread(timing::ManualClock& clock) : clock_(clock), thread_([this] { Serve(); }) {}
  ~FrameApartmentThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  // Runs `calls` there; false when they had not returned by the watchdog.
  bool RunAndWait(std::function<void()> calls) {
    std::unique_lock lock(mutex_);
    work_ = std::move(calls);
    changed_.notify_all();
    if (changed_.wait_for(lock, 5s, [&] { return !work_; })) return true;
    clock_.Advance(1s);
    return false;
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || work_; });
      if (!work_) return;
      lock.unlock();
      work_();
      lock.lock();
      work_ = nullptr;
      changed_.notify_all();
    }
  }
  timing::ManualClock& clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> work_;
  bool stopping_ = false;
  std::thread thread_;
};

// Hears of the entry into a state and hands it to `onEntered`.
class EntryObserver : public IStateObserver {
 public:
  std::function<void()> onEntered;
  void OnStateChanged(DtmState, DtmState, const std::u16string&) override { onEntered(); }
};

struct NoticeCase {
  const char* name;
  bool preparedNotice;  // else the state note of a connect job entering Online
};

void PrintTo(const NoticeCase& c, std::ostream* out) {
  *out << c.name;
}

class QuillonFrameCallsInsideANotice : public QuillonCommunicationTest,
                                       public ::testing::WithParamInterface<NoticeCase> {};

// The frame takes the notice on its own thread while the notifying DTM thread waits for it, and there
// releases the communication and sets it again: each of its calls returns at once, on a clock that
// stands still, and the new communication serves its children.
TEST_P(QuillonFrameCallsInsideANotice, TheFrameReleasesAndSetsTheCommunicationAgainAndEveryCallReturns) {
  const NoticeCase& c = GetParam();
  timing::ManualClock clock;
  auto quillon = NewQuillon();
  std::mutex mutex;
  std::vector<std::pair<std::string, timing::Duration>> took;  // each frame call, on the test's clock
  const auto timed = [&](const char* call, const std::function<void()>& body) {
    const auto start = timing::Now();
    body();
    std::lock_guard lock(mutex);
    took.emplace_back(call, timing::Now() - start);
  };
  const auto frameCalls = [&] {
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (!c.preparedNotice)
      timed("PrepareToReleaseCommunication", [&] { quillon->PrepareToReleaseCommunication(&ok); });
    timed("ReleaseCommunication", [&] { quillon->ReleaseCommunication(&ok); });
    timed("SetCommunication", [&] { quillon->SetCommunication(parent.get(), &ok); });
  };
  std::atomic<int> notices{0};
  std::atomic<bool> returned{false};
  FrameApartmentThread frameThread(clock);
  const auto takeNotice = [&] {
    if (notices++ == 0) returned = frameThread.RunAndWait(frameCalls);
  };
  EntryObserver observer;
  observer.onEntered = takeNotice;
  auto requester = RequesterOn(*quillon);
  if (c.preparedNotice) {
    frame->onPrepared = takeNotice;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(quillon->PrepareToReleaseCommunication(&ok), S_OK);
  } else {
    quillon->Core().GetStateTracker().Register(observer, DtmState::Online);
    ASSERT_TRUE(requester->SendConnect(u"c", 5));
    ASSERT_TRUE(requester->Answer(u"c"));
  }
  ASSERT_TRUE(krn::test::WaitUntil([&] { return notices > 0; })) << "no notice came";
  quillon->Core().JoinShutdown();
  quillon->Core().GetStateTracker().Unregister(observer);
  frame->onPrepared = nullptr;

  EXPECT_TRUE(returned) << "a frame call waited for the thread that notified the frame";
  ASSERT_EQ(took.size(), c.preparedNotice ? 2u : 3u);
  for (const auto& [call, duration] : took) EXPECT_LT(duration, 100ms) << call;
  EXPECT_EQ(quillon->Core().GetState(), DtmState::CommunicationSet);
  EXPECT_EQ(frame->PreparedToReleaseCount(), c.preparedNotice ? 1 : 0);
  const std::u16string reference = requester->Connect(7);
  EXPECT_EQ(requester->Read(reference, 3, 9), u"02");
}

INSTANTIATE_TEST_SUITE_P(Notices, QuillonFrameCallsInsideANotice,
                         ::testing::Values(NoticeCase{"ThePreparedNotice", true},
                                           NoticeCase{"AConnectsStateNote", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon_test
