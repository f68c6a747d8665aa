// The frame's calls around QuillonDTM's communication return at once whatever the bus does, in every
// order a frame may make them: a release of the communication that still waits for the driver touches
// only the communication it was started for, a second prepare is answered by the release that runs,
// the frame's last release hands the end of the DTM to a thread of QuillonDTM, and a device DTM the
// frame let go keeps no link open. A driver call is held while the frame calls, on a process clock
// that stands still; a call that waits for it is let go by a watchdog, so the test fails, not hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "com/text.h"
#include "dtmbase/apartment.h"
#include "dtmbase/release_threads.h"
#include "dtmbase/services.h"
#include "dtmbase/state_machine.h"
#include "fdt/channel_services.h"
#include "fdt/scan/scan_identification.h"
#include "robustness/support/holding_gate.h"
#include "robustness/support/quillon_road.h"
#include "robustness/support/release_orders.h"
#include "simulator/profiles/krn40_profile.h"
#include "support/clock_helpers.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"
#include "timing/clock.h"

namespace krn::robustness {
namespace {

using namespace std::chrono_literals;

// A frame call is meant to return within 100 ms; the bound leaves room for a loaded machine and the
// sanitizers, and lies far below the watchdog.
constexpr auto kFrameCallBound = 600ms;
constexpr auto kWatchdog = 5s;

// The work under way on the bus when the frame calls, and the driver call it is held in.
struct HeldWork {
  const char* name;
  sim::DriverMethod held;
};
constexpr HeldWork kHeldWork[] = {
    {"APageReadOfADeviceDtm", sim::DriverMethod::Read},  // a transaction on the device's link
    {"AScan", sim::DriverMethod::Connect},               // a job on the handler's thread
};

void PrintTo(const HeldWork& work, std::ostream* out) {
  *out << work.name;
}

class QuillonReleaseOrderTest : public testing::Test {
 protected:
  // Wall time of a frame call. Past the watchdog the held calls are let go and the clock runs, so
  // that a call waiting for the bus ends.
  std::chrono::milliseconds TimeFrameCall(const std::function<void()>& call) {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog([&] {
      std::unique_lock lock(mutex);
      if (returned.wait_for(lock, kWatchdog, [&] { return done; })) return;
      for (sim::DriverMethod method :
           {sim::DriverMethod::Read, sim::DriverMethod::Connect, sim::DriverMethod::Disconnect})
        road_.Host().ReleaseMethod(method);
      while (!returned.wait_for(lock, 2ms, [&] { return done; })) clock_.Advance(5ms);
    });
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    returned.notify_all();
    watchdog.join();
    return took;
  }

  // Starts the work and waits until its driver call is held.
  void StartHeldWork(const HeldWork& work, QuillonDtm& quillon, Krn40Instance& device) {
    road_.Host().HangMethod(work.held);
    if (work.held == sim::DriverMethod::Read) {
      std::u16string reply;
      ASSERT_EQ(static_cast<IUIServices&>(device.Dtm()).RequestRead(u"28", FactoryPageRequest(), &reply),
                S_OK);
    } else {
      QuillonRoad::Scan(quillon, 0ms);  // sent; its answer is not awaited
    }
    ASSERT_TRUE(road_.Host().WaitForHungCalls(1, 10s)) << "the work never reached the driver";
  }

  // Lets the held call go and waits, with the clock running, until `done`.
  void ReleaseHeldWork(const HeldWork& work, const std::function<void()>& done) {
    road_.Host().ReleaseMethod(work.held);
    krn::test::RunWhileAdvancing(clock_, 5ms, done);
  }

  std::size_t PreparedNotices() {
    return road_.QuillonFrame().Log().Count("OnPreparedToReleaseCommunication");
  }

  static std::u16string FactoryPageRequest() {
    std::u16string attributes;
    for (int k = 1; k <= 20; ++k) attributes += u" Attribute" + com::FormatDecimal(k) + u"='None'";
    return u"<ViewData><ControlData" + attributes + u" /></ViewData>";
  }

  // The device's factory page (its first value is (30, 50)) as the device answers it now.
  std::optional<std::u16string> ReadFactoryPage(Krn40Instance& device) {
    auto control = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl());
    if (!control->RegisterWith(device.Dtm())) return std::nullopt;
    std::u16string reply;
    if (static_cast<IUIServices&>(device.Dtm()).RequestRead(u"28", FactoryPageRequest(), &reply) != S_OK)
      return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
      for (const auto& [code, text] : control->Updates())
        if (code == 2800) return text;
      std::this_thread::sleep_for(1ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
  }

  // The communication is served: a device DTM reads its page and the bus scan finds both slaves.
  void ExpectServed(QuillonDtm& quillon, Krn40Instance& device, std::uint8_t address) {
    const auto page = ReadFactoryPage(device);
    ASSERT_TRUE(page) << "the device DTM's page got no answer";
    EXPECT_NE(page->find(com::BytesToHex(*road_.Bus().Value(address, 30, 50))), std::u16string::npos)
        << Narrow(*page);
    std::optional<std::u16string> scan;
    krn::test::RunWhileAdvancing(clock_, 5ms, [&] { scan = QuillonRoad::Scan(quillon); });
    ASSERT_TRUE(scan) << "the scan got no answer";
    std::vector<int> found;
    for (const auto& slave : fdt::scan::ParseScanIdentifications(*scan).identifications)
      found.push_back(slave.slaveAddress);
    EXPECT_EQ(found, (std::vector<int>{7, 8}));
  }

  timing::ManualClock clock_;  // before the road: every thread waiting on it ends with the road
  QuillonRoad road_;
};

class CommunicationSetAgainDuringItsRelease : public QuillonReleaseOrderTest,
                                              public testing::WithParamInterface<HeldWork> {};

TEST_P(CommunicationSetAgainDuringItsRelease, StaysSetAndOnlineAndServesItsChildren) {
  const HeldWork& work = GetParam();
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  ASSERT_NO_FATAL_FAILURE(StartHeldWork(work, quillon, road_.NewDevice(quillon, 7)));
  const std::size_t notices = PreparedNotices();

  VARIANT_BOOL prepared = VARIANT_FALSE, released = VARIANT_FALSE, set = VARIANT_FALSE;
  EXPECT_LT(TimeFrameCall([&] { quillon.PrepareToReleaseCommunication(&prepared); }), kFrameCallBound);
  EXPECT_LT(TimeFrameCall([&] { quillon.ReleaseCommunication(&released); }), kFrameCallBound);
  EXPECT_LT(TimeFrameCall([&] { quillon.SetCommunication(QuillonRoad::Parent().get(), &set); }),
            kFrameCallBound);
  ASSERT_EQ(prepared, VARIANT_TRUE);
  ASSERT_EQ(released, VARIANT_TRUE);
  ASSERT_EQ(set, VARIANT_TRUE);

  // A device of the new communication connects while the old release still waits, where the bus lets it.
  Krn40Instance* device = nullptr;
  if (work.held != sim::DriverMethod::Connect) {
    ASSERT_NO_THROW(device = &road_.NewDevice(quillon, 8));
  }
  ReleaseHeldWork(work, [&] { quillon.Core().JoinShutdown(); });
  if (!device) {
    ASSERT_NO_THROW(device = &road_.NewDevice(quillon, 8));
  }

  EXPECT_EQ(quillon.Core().GetState(), DtmState::Online);
  EXPECT_TRUE(quillon.Core().JobHandler().IsRunning());
  EXPECT_EQ(PreparedNotices(), notices) << "the late release told the frame, which takes it for the new one";
  ExpectServed(quillon, *device, 8);
  EXPECT_EQ(quillon.Core().GetState(), DtmState::Online);
}

TEST_P(CommunicationSetAgainDuringItsRelease, ASecondPrepareIsAnsweredAtOnceAndTheRunningReleaseTellsOnce) {
  const HeldWork& work = GetParam();
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  ASSERT_NO_FATAL_FAILURE(StartHeldWork(work, quillon, road_.NewDevice(quillon, 7)));
  const std::size_t notices = PreparedNotices();

  VARIANT_BOOL first = VARIANT_FALSE, second = VARIANT_FALSE;
  EXPECT_LT(TimeFrameCall([&] { quillon.PrepareToReleaseCommunication(&first); }), kFrameCallBound);
  EXPECT_LT(TimeFrameCall([&] { quillon.PrepareToReleaseCommunication(&second); }), kFrameCallBound);
  EXPECT_EQ(first, VARIANT_TRUE);
  EXPECT_EQ(second, VARIANT_TRUE);
  EXPECT_EQ(PreparedNotices(), notices) << "told while the release still waits for the driver";

  ReleaseHeldWork(work, [&] { quillon.Core().JoinShutdown(); });
  EXPECT_EQ(PreparedNotices(), notices + 1);
  EXPECT_EQ(quillon.Core().GetState(), DtmState::CommunicationSet);
  EXPECT_EQ(quillon.Core().OpenLinkCount(), 0u);
}

// An observer of QuillonDTM's state that, while held, keeps the note of an entry into
// CommunicationSet, and with it the frame's SetCommunication that tells it, until let go.
class SlowStateObserver : public IStateObserver, public HoldingGate {
 public:
  void OnStateChanged(DtmState, DtmState, const std::u16string&) override { Pass(); }
};

// The release ends while the frame's new SetCommunication still tells its observers: the frame, which
// set the communication again without waiting for the notice, is not told of the release before.
TEST_P(CommunicationSetAgainDuringItsRelease,
       ASetStillTellingItsObserversSilencesTheNoticeOfTheReleaseBefore) {
  const HeldWork& work = GetParam();
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  ASSERT_NO_FATAL_FAILURE(StartHeldWork(work, quillon, road_.NewDevice(quillon, 7)));
  const std::size_t notices = PreparedNotices();
  SlowStateObserver observer;
  quillon.Core().GetStateTracker().Register(observer, DtmState::CommunicationSet);

  VARIANT_BOOL prepared = VARIANT_FALSE, released = VARIANT_FALSE, set = VARIANT_FALSE;
  EXPECT_LT(TimeFrameCall([&] { quillon.PrepareToReleaseCommunication(&prepared); }), kFrameCallBound);
  EXPECT_LT(TimeFrameCall([&] { quillon.ReleaseCommunication(&released); }), kFrameCallBound);
  observer.Hold();
  std::thread setter([&] { quillon.SetCommunication(QuillonRoad::Parent().get(), &set); });
  const bool holding = observer.WaitUntilHolding(10s);
  if (holding) ReleaseHeldWork(work, [&] { quillon.Core().JoinShutdown(); });
  observer.LetGo();
  setter.join();
  quillon.Core().GetStateTracker().Unregister(observer);
  ASSERT_TRUE(holding) << "the set never told its observers";
  ASSERT_EQ(prepared, VARIANT_TRUE);
  ASSERT_EQ(released, VARIANT_TRUE);
  ASSERT_EQ(set, VARIANT_TRUE);

  EXPECT_EQ(PreparedNotices(), notices) << "the frame was told of a release it no longer waits for";
  EXPECT_TRUE(quillon.Core().JobHandler().IsRunning());
  Krn40Instance* device = nullptr;
  ASSERT_NO_THROW(device = &road_.NewDevice(quillon, 8));
  ExpectServed(quillon, *device, 8);
  EXPECT_EQ(quillon.Core().GetState(), DtmState::Online);
}

INSTANTIATE_TEST_SUITE_P(HeldWork, CommunicationSetAgainDuringItsRelease, testing::ValuesIn(kHeldWork),
                         [](const testing::TestParamInfo<HeldWork>& info) {
                           return std::string(info.param.name);
                         });

class QuillonLetGoWhileTheDriverHangs
    : public QuillonReleaseOrderTest,
      public testing::WithParamInterface<std::tuple<HeldWork, ReleaseOrder>> {};

TEST_P(QuillonLetGoWhileTheDriverHangs, TheFramesLastReleaseReturnsAtOnceAndTheDtmEndsOnItsOwnThread) {
  const HeldWork& work = std::get<0>(GetParam());
  const ReleaseOrder& order = std::get<1>(GetParam());
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  ASSERT_NO_FATAL_FAILURE(StartHeldWork(work, quillon, road_.NewDevice(quillon, 7)));
  com::ComPtr<QuillonDtm> held = road_.TakeQuillon(quillon);

  EXPECT_LT(TimeFrameCall([&] { MakeReleaseCalls(*held, order); }), kFrameCallBound);
  EXPECT_LT(TimeFrameCall([&] { held.reset(); }), kFrameCallBound) << "the frame's last release waited";
  // The device's link stays while the held call runs: nothing ends under it.
  EXPECT_EQ(road_.Host().ConnectedObjects(), 1);

  ReleaseHeldWork(work, [] { quillon::CDTMCoreImpl::WaitForEndedInstances(); });
  EXPECT_EQ(road_.Host().ConnectedObjects(), 0) << "a link outlived its QuillonDTM";
}

INSTANTIATE_TEST_SUITE_P(HeldWork, QuillonLetGoWhileTheDriverHangs,
                         testing::Combine(testing::ValuesIn(kHeldWork), testing::ValuesIn(kReleaseOrders)),
                         [](const testing::TestParamInfo<std::tuple<HeldWork, ReleaseOrder>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// A release of the communication while a device DTM's read hangs in the driver (only Read hangs): the
// read is answered by its call limit, and every link of the communication is closed with a disconnect
// the driver still serves, the one whose read hangs included: no slave connection outlives the
// release, and the frame is told while the read still hangs.
TEST_F(QuillonReleaseOrderTest, AReleaseWhileAChildsReadHangsAnswersTheReadAndLeavesNoSlaveConnection) {
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  Krn40Instance& device = road_.NewDevice(quillon, 7);
  road_.NewDevice(quillon, 8);
  auto control = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl());
  ASSERT_TRUE(control->RegisterWith(device.Dtm()));
  ASSERT_NO_FATAL_FAILURE(StartHeldWork(kHeldWork[0], quillon, device));
  ASSERT_EQ(road_.Host().ConnectedObjects(), 2);
  const std::size_t notices = PreparedNotices();

  VARIANT_BOOL prepared = VARIANT_FALSE;
  EXPECT_LT(TimeFrameCall([&] { quillon.PrepareToReleaseCommunication(&prepared); }), kFrameCallBound);
  // The clock runs on until the frame is told; each read that reaches the driver hangs there.
  ASSERT_TRUE(krn::test::AdvanceUntil(
      clock_, [&] { return PreparedNotices() > notices; }, 25ms));
  quillon.Core().JoinShutdown();
  EXPECT_TRUE(krn::test::WaitUntil([&] {
    for (const auto& [code, text] : control->Updates())
      if (code == 2800) return true;
    return false;
  })) << "the hung read was never answered";

  EXPECT_TRUE(road_.Host().WaitForHungCalls(1, 0ms)) << "the read no longer hangs";
  EXPECT_EQ(quillon.Core().OpenLinkCount(), 0u);
  EXPECT_EQ(road_.Host().ConnectedObjects(), 0) << "a slave connection outlived the release";
  EXPECT_EQ(quillon.Core().GetState(), DtmState::CommunicationSet);
  road_.Host().ReleaseMethod(sim::DriverMethod::Read);
}

TEST_F(QuillonReleaseOrderTest, ADeviceDtmLetGoWithItsCommunicationSetLeavesNoLinkOnceRemovedFromTheChannel) {
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  road_.Bus().Plug(7, sim::Krn40Profile());
  auto device = std::make_unique<Krn40Instance>(true, u"KRN40_7");
  const auto channel = QuillonRoad::ChannelOf(quillon);
  ASSERT_TRUE(device->Connect(*channel, 7));
  ASSERT_EQ(quillon.Core().OpenLinkCount(), 1u);
  ASSERT_EQ(quillon.Core().GetState(), DtmState::Online);

  // The frame lets the device DTM go without releasing its communication, then takes it off the
  // channel; the driver holds the disconnect meanwhile.
  road_.Host().HangMethod(sim::DriverMethod::Disconnect);
  MakeReleaseCalls(device->Dtm(), kReleaseOrders[3]);
  ASSERT_FALSE(kReleaseOrders[3].releaseCommunication);
  device.reset();
  const auto topology = channel.As<fdt::IFdtChannelSubTopology>();
  ASSERT_TRUE(topology);
  EXPECT_LT(TimeFrameCall([&] { topology->OnChildChanged(u"KRN40_7", VARIANT_FALSE); }), kFrameCallBound);
  EXPECT_TRUE(road_.Host().WaitForHungCalls(1, 10s)) << "the link of the device DTM let go stays open";

  road_.Host().ReleaseMethod(sim::DriverMethod::Disconnect);
  EXPECT_TRUE(
      krn::test::WaitUntil([&] { return quillon.Core().JobHandler().GetConnectionList().Count() == 0; }));
  quillon.Core().JobHandler().WaitIdle();
  EXPECT_EQ(quillon.Core().OpenLinkCount(), 0u);
  EXPECT_EQ(road_.Host().ConnectedObjects(), 0);
  EXPECT_EQ(quillon.Core().GetState(), DtmState::CommunicationSet);
}

// With no thread to give, a device DTM let go with its communication set closes its connection on the
// frame's thread: the disconnect goes to the channel, and the frame's call does not wait for the
// driver that holds it.
TEST_F(QuillonReleaseOrderTest, ADeviceDtmLetGoWithoutThreadsWhileTheDriverHoldsItsDisconnectReturnsAtOnce) {
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  road_.Bus().Plug(7, sim::Krn40Profile());
  auto device = std::make_unique<Krn40Instance>(true, u"KRN40_7");
  ASSERT_TRUE(device->Connect(*QuillonRoad::ChannelOf(quillon), 7));
  ASSERT_EQ(road_.Host().ConnectedObjects(), 1);

  road_.Host().HangMethod(sim::DriverMethod::Disconnect);
  MakeReleaseCalls(device->Dtm(), kReleaseOrders[3]);
  ASSERT_FALSE(kReleaseOrders[3].prepareCommunicationRelease || kReleaseOrders[3].releaseCommunication);
  dtmbase::RefuseReleaseThreadsForTests(true);
  const auto took = TimeFrameCall([&] { device.reset(); });
  dtmbase::RefuseReleaseThreadsForTests(false);
  EXPECT_LT(took, kFrameCallBound) << "the frame's last release waited for the driver";
  EXPECT_TRUE(road_.Host().WaitForHungCalls(1, 10s)) << "the disconnect never reached the driver";

  road_.Host().ReleaseMethod(sim::DriverMethod::Disconnect);
  EXPECT_TRUE(
      krn::test::WaitUntil([&] { return quillon.Core().JobHandler().GetConnectionList().Count() == 0; }));
  quillon.Core().JobHandler().WaitIdle();
  EXPECT_EQ(quillon.Core().OpenLinkCount(), 0u);
  EXPECT_EQ(road_.Host().ConnectedObjects(), 0) << "the device connection stayed open";
}

}  // namespace
}  // namespace krn::robustness
