// A frame may let a device DTM go at any moment, also while the DTM's worker runs a transfer or a
// page, and in any order of its release calls. Whatever still runs for the DTM then ends quietly:
// once the frame has let it go nothing reaches the frame or a control, no dialog is shown, nothing is
// logged as a fault, one information entry says what the release cut short, and the process goes on.
// One table over the five devices, the work under way and the frame's calls. The device's access is
// held on the bus while the frame lets go, and the process clock stands still, so no time limit
// passes meanwhile; no call of the frame waits for it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "com/text.h"
#include "dtmbase/apartment.h"
#include "dtmbase/closing_threads.h"
#include "dtmbase/logger.h"
#include "every_device/family_devices.h"
#include "robustness/release/device_on_channel.h"
#include "robustness/support/release_orders.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"
#include "support/recording_frame.h"
#include "timing/clock.h"

namespace krn::robustness {
namespace {

using namespace std::chrono_literals;
using family::test::DeviceCase;

enum class WorkKind { Upload, FailingUpload, Download, FailingDownload, Page };

struct WorkUnderWay {
  const char* name;
  WorkKind kind;
  const char16_t* command;  // as the information entry names it
  const char16_t* detail;   // the invoke id or the page code
};
constexpr WorkUnderWay kWorkUnderWay[] = {
    {"Upload", WorkKind::Upload, u"UploadAll", u"transfer-1"},
    {"FailingUpload", WorkKind::FailingUpload, u"UploadAll", u"transfer-1"},
    {"Download", WorkKind::Download, u"DownloadAll", u"transfer-1"},
    {"FailingDownload", WorkKind::FailingDownload, u"DownloadAll", u"transfer-1"},
    {"Page", WorkKind::Page, u"ReadBlock", u"1"},
};

using Scenario = std::tuple<DeviceCase, WorkUnderWay, ReleaseOrder>;

class DeviceReleasedMidWork : public testing::TestWithParam<Scenario>, protected DeviceOnChannel {
 protected:
  DeviceReleasedMidWork() : DeviceOnChannel(Device()) {}

  static const DeviceCase& Device() { return std::get<0>(GetParam()); }
  static const WorkUnderWay& Doing() { return std::get<1>(GetParam()); }
  static const ReleaseOrder& Order() { return std::get<2>(GetParam()); }

  // The work asked for, its first access held on the bus.
  void StartWork() {
    if (Doing().kind == WorkKind::FailingUpload || Doing().kind == WorkKind::FailingDownload) {
      const Dpv1Address& failing = *core_->Identity().dataSet()[Device().failingReads.front()].address;
      bus_.FailParameter(kAddress, failing.slot, failing.index);
    }
    bus_.HangAccesses(kAddress);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    std::u16string reply;
    switch (Doing().kind) {
      case WorkKind::Upload:
      case WorkKind::FailingUpload:
        ASSERT_EQ(dtm_.online->UploadRequest(Doing().detail, u"", &accepted), S_OK);
        ASSERT_NE(accepted, VARIANT_FALSE);
        break;
      case WorkKind::Download:
      case WorkKind::FailingDownload:
        ASSERT_EQ(dtm_.online->DownloadRequest(Doing().detail, u"", &accepted), S_OK);
        ASSERT_NE(accepted, VARIANT_FALSE);
        break;
      case WorkKind::Page:
        ASSERT_EQ(
            dtm_.ui->RequestRead(Doing().detail,
                                 krn::test::RequestDocument({}, core_->Identity().readRequestValues), &reply),
            S_OK);
        break;
    }
    ASSERT_TRUE(bus_.WaitForHungAccesses(1, 10s)) << "the work never reached the device";
  }

  // The frame's calls of the order; answers how many calls the frame and the control had seen when
  // the frame was done with the DTM.
  std::size_t LetGo() {
    MakeReleaseCalls(*dtm_.dtm, Order());
    EXPECT_TRUE(core_->IsTerminated());
    EXPECT_EQ(frame_->Log().Count("OnPreparedToRelease"), 1u);
    return frame_->Log().Calls().size();
  }

  std::vector<LogEntry> Logged(LogLevel atMost) const {
    std::vector<LogEntry> entries;
    for (LogEntry& entry : CLogger::Instance().Entries())
      if (entry.level <= atMost) entries.push_back(std::move(entry));
    return entries;
  }
};

std::string DescribeScenario(const testing::TestParamInfo<Scenario>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
         std::get<2>(info.param).name;
}

TEST_P(DeviceReleasedMidWork, WhatStillRunsEndsQuietlyAndTheProcessGoesOn) {
  ASSERT_TRUE(dtm_);
  Connect();
  StartWork();
  const std::size_t seenAtRelease = LetGo();
  bus_.ReleaseHang(kAddress);
  dtm_ = {};  // the frame's reference, the last: what still runs ends the object on its own thread
  dtmbase::WaitForClosingThreads();

  for (const LogEntry& entry : Logged(LOG_LEVEL_WARNING))
    ADD_FAILURE() << "logged as a fault: " << Narrow(entry.text) << " (" << Narrow(entry.detail) << ")";
  const std::vector<krn::test::RecordedCall> calls = frame_->Log().Calls();
  for (std::size_t k = seenAtRelease; k < calls.size(); ++k) {
    // The shutdown's own progress report, sent as the frame let go, may land just after it.
    if (calls[k].method == "OnProgress" && calls[k].args.at(1) == u"Shutdown ... Please wait...") continue;
    ADD_FAILURE() << "after the release: " << calls[k].source << "." << calls[k].method;
  }
  std::vector<std::u16string> cutShort;
  for (const LogEntry& entry : Logged(LOG_LEVEL_INFO))
    if (entry.text.find(u"after the frame released the DTM") != std::u16string::npos &&
        entry.detail == Doing().detail)
      cutShort.push_back(entry.text);
  EXPECT_EQ(cutShort,
            std::vector<std::u16string>{std::u16string(Doing().command) +
                                        u" ended after the frame released the DTM; nothing was reported"});
}

// The frame's calls and its last release return at once while the device's access is still held:
// the wait ends on the DTM's own thread, which keeps the DTM until then, and whatever the order, the
// device connection is closed behind the frame, also when it let the DTM go with the communication
// still set.
TEST_P(DeviceReleasedMidWork, TheLastReleaseReturnsAtOnceAndTheConnectionClosesBehindIt) {
  ASSERT_TRUE(dtm_);
  Connect();
  StartWork();
  ASSERT_EQ(channel_->ConnectionCount(), 1u);
  EXPECT_LT(TimeFrameCall([&] { MakeReleaseCalls(*dtm_.dtm, Order()); }), kFrameCallLimit);
  EXPECT_TRUE(core_->IsTerminated());
  EXPECT_LT(TimeFrameCall([&] { dtm_ = {}; }), kFrameCallLimit);
  bus_.ReleaseHang(kAddress);
  dtmbase::WaitForClosingThreads();
  EXPECT_EQ(channel_->ConnectionCount(), 0u) << "the device connection was left open";
  for (const LogEntry& entry : Logged(LOG_LEVEL_WARNING))
    ADD_FAILURE() << "logged as a fault: " << Narrow(entry.text) << " (" << Narrow(entry.detail) << ")";
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, DeviceReleasedMidWork,
                         testing::Combine(testing::ValuesIn(family::test::FamilyDevices()),
                                          testing::ValuesIn(kWorkUnderWay),
                                          testing::ValuesIn(kReleaseOrders)),
                         DescribeScenario);

}  // namespace
}  // namespace krn::robustness
