// A frame may let QuillonDTM go while a device DTM below it works through it (its upload, its
// download, a page), with the driver call under way, in any order of the release calls. What still
// runs for QuillonDTM (its shutdown, the job in the driver) ends quietly: nothing is logged as a
// fault, its state stays where the frame's calls put it, the process goes on, and the device DTM,
// still the frame's, hears the end of its work. The driver holds the call while the frame lets go, on
// a process clock that stands still.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "com/text.h"
#include "dtmbase/logger.h"
#include "dtmbase/services.h"
#include "robustness/support/quillon_road.h"
#include "robustness/support/release_orders.h"
#include "support/clock_helpers.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"
#include "timing/clock.h"

namespace krn::robustness {
namespace {

using namespace std::chrono_literals;

enum class ChildWorkKind { Upload, Download, Page };

struct ChildWork {
  const char* name;
  ChildWorkKind kind;
  sim::DriverMethod held;  // the driver call under way when the frame lets go
};
constexpr ChildWork kChildWork[] = {
    {"Upload", ChildWorkKind::Upload, sim::DriverMethod::Read},
    {"Download", ChildWorkKind::Download, sim::DriverMethod::Write},
    {"Page", ChildWorkKind::Page, sim::DriverMethod::Read},
};

using QuillonScenario = std::tuple<ChildWork, ReleaseOrder>;

class QuillonReleasedMidWork : public testing::TestWithParam<QuillonScenario> {
 protected:
  static const ChildWork& Child() { return std::get<0>(GetParam()); }
  static const ReleaseOrder& Order() { return std::get<1>(GetParam()); }

  // The device DTM's work has ended: its finished notice, or its page's reply.
  bool ChildWorkEnded(Krn40Instance& device, const krn::test::RecordingControl& control) const {
    switch (Child().kind) {
      case ChildWorkKind::Upload:
        return device.Frame().Log().Count("OnUploadFinished") == 1;
      case ChildWorkKind::Download:
        return device.Frame().Log().Count("OnDownloadFinished") == 1;
      case ChildWorkKind::Page:
        for (const auto& [code, text] : control.Updates())
          if (code == 100) return true;
    }
    return false;
  }

  timing::ManualClock clock_;  // before the road: every thread waiting on it ends with the road
  QuillonRoad road_;
};

std::string DescribeQuillonScenario(const testing::TestParamInfo<QuillonScenario>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

TEST_P(QuillonReleasedMidWork, WhatStillRunsEndsQuietlyAndTheDeviceHearsTheEndOfItsWork) {
  QuillonDtm& quillon = road_.NewQuillon(u"Quillon1", 150ms);
  Krn40Instance& device = road_.NewDevice(quillon, 7);
  auto control = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl());
  ASSERT_TRUE(control->RegisterWith(device.Dtm()));
  com::ComPtr<QuillonDtm> held = road_.TakeQuillon(quillon);
  const std::u16string tag = held->Core().Callback_GetTag();
  CLogger::Instance().ClearEntries();

  road_.Host().HangMethod(Child().held);
  VARIANT_BOOL accepted = VARIANT_FALSE;
  std::u16string reply;
  switch (Child().kind) {
    case ChildWorkKind::Upload:
      ASSERT_EQ(device.Dtm().UploadRequest(u"transfer-1", u"", &accepted), S_OK);
      break;
    case ChildWorkKind::Download:
      ASSERT_EQ(device.Dtm().DownloadRequest(u"transfer-1", u"", &accepted), S_OK);
      break;
    case ChildWorkKind::Page:
      ASSERT_EQ(static_cast<IUIServices&>(device.Dtm())
                    .RequestRead(u"1", krn::test::RequestDocument({}, 20), &reply),
                S_OK);
      break;
  }
  ASSERT_TRUE(road_.Host().WaitForHungCalls(1, 10s)) << "the work never reached the driver";

  MakeReleaseCalls(*held, Order());
  EXPECT_TRUE(held->Core().IsTerminated());
  road_.Host().ReleaseMethod(Child().held);
  held->Core().JoinShutdown();
  // A shutdown that ends after the frame let the DTM go leaves it in the state the frame put it in.
  EXPECT_EQ(held->Core().GetState(), DtmState::Zombie);
  held.reset();  // the frame's reference, the last

  EXPECT_TRUE(krn::test::AdvanceUntil(
      clock_, [&] { return ChildWorkEnded(device, *control); }, 50ms))
      << "the device DTM never heard the end of its work";
  std::size_t endedAfterTheRelease = 0;
  for (const LogEntry& entry : CLogger::Instance().Entries()) {
    if (entry.tag != tag) continue;
    // A transaction of the device's work that failed as its channel went is reported as ever.
    if (entry.text != u"FDT communication error") {
      EXPECT_GT(entry.level, LOG_LEVEL_WARNING) << "logged as a fault: " << Narrow(entry.text);
    }
    if (entry.text == u"The release of the communication ended after the frame released the DTM")
      ++endedAfterTheRelease;
  }
  // Said once when the shutdown outlived the frame's interest in the DTM.
  EXPECT_EQ(endedAfterTheRelease, Order().prepareCommunicationRelease ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(ChildWork, QuillonReleasedMidWork,
                         testing::Combine(testing::ValuesIn(kChildWork), testing::ValuesIn(kReleaseOrders)),
                         DescribeQuillonScenario);

}  // namespace
}  // namespace krn::robustness
