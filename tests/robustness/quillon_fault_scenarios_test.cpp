// Faults on the whole road device DTM -> QuillonDTM -> driver server -> slave: a driver that stops
// answering, and many device DTMs under two QuillonDTM instances uploading at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "com/text.h"
#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/transfer/transfer_rows.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/services.h"
#include "fdt/scan/scan_identification.h"
#include "quillondtm/driver/call_thread.h"
#include "quillondtm/jobs/pending_transactions.h"
#include "robustness/support/quillon_road.h"
#include "support/clock_helpers.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"
#include "timing/clock.h"

namespace krn::robustness {
namespace {

using namespace std::chrono_literals;

std::u16string EmptyPageRequest() {
  std::u16string attributes;
  for (int k = 1; k <= 20; ++k) attributes += u" Attribute" + com::FormatDecimal(k) + u"='None'";
  return u"<ViewData><ControlData" + attributes + u" /></ViewData>";
}

// The reply text of the first note with `code` the control got after `skip` such notes.
// The road as a test fixture: what a test leaves running is released when it ends.
class QuillonBusTest : public testing::Test {
 protected:
  QuillonRoad road_;
  sim::CSimulatedBus& bus_ = road_.Bus();
  sim::CDriverServerHost& host_ = road_.Host();
};

// Waits up to `timeout` for the control's reply with `code` after `skip` earlier ones; nullopt when
// none comes. Other notes (data-set state, communicating flag) may arrive in between.
std::optional<std::u16string> Reply(krn::test::RecordingControl& control, long code, std::size_t skip = 0,
                                    std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    std::size_t seen = 0;
    for (const auto& [got, text] : control.Updates())
      if (got == code && seen++ == skip) return text;
    std::this_thread::sleep_for(1ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

// The library's device lock is given back once the command's closing steps have run (shortly after
// its reply or finished notice); false when it stays held.
bool DeviceAccessLockFree(std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!krn40::DeviceAccessLock().try_lock()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  krn40::DeviceAccessLock().unlock();
  return true;
}

// The factory page (read 28): three reads, the first of (30, 50).
constexpr char16_t kFactoryPage[] = u"28";

// A device DTM with a control registered as the user opened one.
struct WatchedDevice {
  Krn40Instance& device;
  com::ComPtr<krn::test::RecordingControl> control;
};

WatchedDevice Watch(Krn40Instance& device) {
  WatchedDevice watched{device, com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl())};
  EXPECT_TRUE(watched.control->RegisterWith(device.Dtm())) << "the control could not register";
  return watched;
}

// Asks for the factory page as the control does.
bool RequestFactoryPage(Krn40Instance& device) {
  std::u16string reply;
  return static_cast<IUIServices&>(device.Dtm()).RequestRead(kFactoryPage, EmptyPageRequest(), &reply) ==
         S_OK;
}

TEST_F(QuillonBusTest, AHangingDriverTimesOutAsACommunicationErrorAndTheLinkRecovers) {
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  auto [device, control] = Watch(road_.NewDevice(quillon, 7));
  const std::u16string backupRestore = com::BytesToHex(*bus_.Value(7, 30, 50));

  timing::ManualClock clock;
  host_.HangMethod(sim::DriverMethod::Read);
  ASSERT_TRUE(RequestFactoryPage(device));
  ASSERT_TRUE(host_.WaitForHungCalls(1, 5s)) << "the read never reached the driver";
  // Each of the page's three reads hangs until the clock passes the call limit.
  for (std::size_t hung = 2; hung <= 3; ++hung) {
    clock.Advance(150ms);
    ASSERT_TRUE(host_.WaitForHungCalls(hung, 5s)) << "the next read never reached the driver";
  }
  clock.Advance(150ms);
  const auto failed = Reply(*control, 2800);
  ASSERT_TRUE(failed) << "the call time limit did not end the wait";
  EXPECT_EQ(failed->find(backupRestore), std::u16string::npos) << "a value came from nowhere";
  EXPECT_TRUE(DeviceAccessLockFree());
  EXPECT_EQ(quillon::CPendingTransaction::Current(), 0) << "a failed transaction kept its place";

  EXPECT_EQ(quillon::CCallThread::Abandoned(), 3) << "each hung call abandons its thread";
  host_.ReleaseMethod(sim::DriverMethod::Read);
  ASSERT_TRUE(RequestFactoryPage(device));
  const auto recovered = Reply(*control, 2800, 1);
  ASSERT_TRUE(recovered);
  EXPECT_NE(recovered->find(backupRestore), std::u16string::npos) << Narrow(*recovered);

  VARIANT_BOOL accepted = VARIANT_FALSE;
  ASSERT_EQ(device.Dtm().UploadRequest(u"upload-1", u"", &accepted), S_OK);
  ASSERT_TRUE(device.Frame().Log().WaitFor("OnUploadFinished", 1, 30s));
  EXPECT_EQ(device.Frame().Log().CallsOf("OnUploadFinished").at(0).args,
            (std::vector<std::u16string>{u"upload-1", u"1"}));
}

// The interface name every QuillonDTM of these scenarios drives unless told otherwise.
constexpr char16_t kDefaultInterface[] = u"NomeBluetooth";

// Requests the factory page of `device` while its driver hangs: each of the `hung` calls that reach
// the driver is held until the clock passes the call limit; then the page's reply (skipping `skip`
// earlier ones) must come. `held` counts the calls the host holds before, and after, the page.
void ReadPageThroughHungCalls(const WatchedDevice& watched, std::size_t skip, int hung, std::size_t& held,
                              sim::CDriverServerHost& host, timing::ManualClock& clock,
                              std::chrono::milliseconds limit) {
  ASSERT_TRUE(RequestFactoryPage(watched.device));
  for (int k = 0; k < hung; ++k) {
    ASSERT_TRUE(host.WaitForHungCalls(++held, 5s))
        << "call " << k + 1 << " of the page never reached the driver";
    clock.Advance(limit);
  }
  ASSERT_TRUE(Reply(*watched.control, 2800, skip)) << "the page got no answer";
}

TEST_F(QuillonBusTest, ADriverThatHangsAsAWholeIsUsedAgainByTheSameConnectionOnceItAnswers) {
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  const WatchedDevice watched = Watch(road_.NewDevice(quillon, 7));
  auto& [device, control] = watched;
  const std::u16string backupRestore = com::BytesToHex(*bus_.Value(7, 30, 50));
  const int abandonedBefore = quillon::CCallThread::Abandoned();

  // The page's first read hangs; the link then connects a fresh server object before each later
  // read, and that reconnect hangs as well: every read of the page reaches the driver.
  timing::ManualClock clock;
  host_.HangInterface(kDefaultInterface);
  std::size_t held = 0;
  ASSERT_NO_FATAL_FAILURE(ReadPageThroughHungCalls(watched, 0, 3, held, host_, clock, 150ms));
  EXPECT_EQ(Reply(*control, 2800)->find(backupRestore), std::u16string::npos) << "a value came from nowhere";
  EXPECT_EQ(quillon::CPendingTransaction::Current(), 0);

  host_.ReleaseInterface(kDefaultInterface);
  const auto ended = [&] { return quillon::CCallThread::Abandoned() == abandonedBefore; };
  for (int i = 0; i < 500 && !ended(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(ended()) << "an abandoned thread did not end with its call";
  host_.ClearCalls();
  ASSERT_TRUE(RequestFactoryPage(device));
  const auto recovered = Reply(*control, 2800, 1);
  ASSERT_TRUE(recovered);
  EXPECT_NE(recovered->find(backupRestore), std::u16string::npos) << Narrow(*recovered);
  // The same connection: QuillonDTM connected the device's slave again on its own.
  const auto calls = host_.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().method, sim::DriverMethod::Connect);
  EXPECT_EQ(calls.front().arguments.at(1), u"7");
  EXPECT_EQ(quillon.Core().JobHandler().GetConnectionList().Count(), 1u);
}

TEST_F(QuillonBusTest, ADriverThatHangsManyCallsNeverStopsAnotherQuillonDtmAndItsThreadsStayBounded) {
  constexpr auto kLimit = 150ms;
  constexpr int kPerLink = quillon::CCallThread::kMaxAbandoned;
  QuillonDtm& hanging = road_.NewQuillon(u"Quillon1", kLimit);
  VARIANT_BOOL named = VARIANT_FALSE;
  ASSERT_EQ(hanging.SetItem(u"NOMEBLUETOOTH", com::Variant::Bstr(u"Hanging"), &named), S_OK);
  QuillonDtm& healthy = road_.NewQuillon(u"Quillon2", kLimit);
  const std::vector<WatchedDevice> devices{Watch(road_.NewDevice(hanging, 7)),
                                           Watch(road_.NewDevice(hanging, 8))};
  const int abandonedBefore = quillon::CCallThread::Abandoned();

  // Each device reads its page again and again: its link abandons one thread per hung call until
  // it holds its bound; the reads after that fail at once, without a call.
  timing::ManualClock clock;
  host_.HangInterface(u"Hanging");
  std::size_t held = 0;
  for (std::size_t d = 0; d < devices.size(); ++d) {
    int abandoned = 0;
    for (std::size_t page = 0; page < 4; ++page) {
      const int hung = std::min(3, kPerLink - abandoned);
      ASSERT_NO_FATAL_FAILURE(ReadPageThroughHungCalls(devices[d], page, hung, held, host_, clock, kLimit))
          << "device " << d << ", page " << page;
      abandoned += hung;
    }
  }
  EXPECT_EQ(quillon::CCallThread::Abandoned() - abandonedBefore, 2 * kPerLink)
      << "a link went past its bound of abandoned threads";
  EXPECT_FALSE(host_.WaitForHungCalls(held + 1, 50ms)) << "a call reached the driver at the bound";

  // The healthy QuillonDTM connects a device, reads its page and scans the bus meanwhile.
  host_.ClearCalls();
  Krn40Instance* other = nullptr;
  ASSERT_NO_THROW(other = &road_.NewDevice(healthy, 9)) << "the healthy driver could not connect";
  const WatchedDevice watched = Watch(*other);
  ASSERT_TRUE(RequestFactoryPage(*other));
  const auto page = Reply(*watched.control, 2800);
  ASSERT_TRUE(page);
  EXPECT_NE(page->find(com::BytesToHex(*bus_.Value(9, 30, 50))), std::u16string::npos) << Narrow(*page);
  std::optional<std::u16string> scan;  // its progress steps wait on the clock
  krn::test::RunWhileAdvancing(clock, 5ms, [&] { scan = QuillonRoad::Scan(healthy); });
  ASSERT_TRUE(scan) << "the healthy driver could not scan";
  std::vector<int> found;
  for (const auto& slave : fdt::scan::ParseScanIdentifications(*scan).identifications)
    found.push_back(slave.slaveAddress);
  EXPECT_EQ(found, (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(quillon::CCallThread::Abandoned() - abandonedBefore, 2 * kPerLink);
}

TEST_F(QuillonBusTest, TwentyDevicesUnderTwoQuillonInstancesUploadAtOnceAndAllFinish) {
  constexpr int kDevices = 20;
  // A generous call limit: this scenario is about the pending limit and deadlocks, not slow calls,
  // and a loaded machine (or a sanitizer build) may stretch one driver call well past a second.
  QuillonDtm& first = road_.NewQuillon(u"Quillon1", 30000ms);
  QuillonDtm& second = road_.NewQuillon(u"Quillon2", 30000ms);
  std::vector<Krn40Instance*> devices;
  for (int k = 0; k < kDevices; ++k)
    devices.push_back(&road_.NewDevice(k % 2 ? second : first, static_cast<std::uint8_t>(10 + k)));

  std::atomic<bool> sampling{true};
  std::atomic<int> mostPending{0};
  std::thread sampler([&] {
    while (sampling) {
      const int now = quillon::CPendingTransaction::Current();
      mostPending = std::max(mostPending.load(), now);
      std::this_thread::sleep_for(50us);
    }
  });
  for (int k = 0; k < kDevices; ++k) {
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(devices[k]->Dtm().UploadRequest(u"upload-" + com::FormatDecimal(k), u"", &accepted), S_OK);
    ASSERT_EQ(accepted, VARIANT_TRUE);
  }
  for (int k = 0; k < kDevices; ++k)
    EXPECT_TRUE(devices[k]->Frame().Log().WaitFor("OnUploadFinished", 1, 120s)) << "device " << k << " hangs";
  sampling = false;
  sampler.join();

  EXPECT_LE(mostPending.load(), quillon::CPendingTransaction::kLimit);
  EXPECT_EQ(quillon::CPendingTransaction::Current(), 0);
  for (int k = 0; k < kDevices; ++k) {
    SCOPED_TRACE(k);
    const auto finished = devices[k]->Frame().Log().CallsOf("OnUploadFinished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].args, (std::vector<std::u16string>{u"upload-" + com::FormatDecimal(k), u"1"}));
    EXPECT_EQ(bus_.AccessLog(static_cast<std::uint8_t>(10 + k)).size(), krn40::kTransferCount);
    // The data set is unlocked as the upload's last step, after the finished notice.
    EXPECT_TRUE(krn::test::WaitUntil([&] {
      return !devices[k]->Core().GetPersistenceManager().IsLockHeld();
    })) << "the data-set lock stays held";
  }
  EXPECT_TRUE(DeviceAccessLockFree());
}

}  // namespace
}  // namespace krn::robustness
