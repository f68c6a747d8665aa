// A frame may prepare the release of a device DTM's communication twice, and set a communication again
// without waiting for the notice that the release before is prepared. Every such call returns at once
// while the DTM's transfer is still held on the bus; the release that ends late touches nothing of a
// communication set after it: the new communication stays set and online, its pages and transfers are
// served, and the frame hears one prepared notice per release it still waits for. One table over the
// five devices and the frame's orders, on a standing process clock.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "com/text.h"
#include "devicedtm/family/request_codes.h"
#include "dtmbase/dtm_state.h"
#include "dtmbase/logger.h"
#include "every_device/family_devices.h"
#include "robustness/release/device_on_channel.h"
#include "support/device_dtm_helpers.h"

namespace krn::robustness {
namespace {

using namespace std::chrono_literals;
using family::test::DeviceCase;

// The frame's calls, in order, while the DTM's upload waits for the device.
enum class Call { PrepareRelease, Release, SetCommunication };
struct FrameOrder {
  const char* name;
  std::vector<Call> calls;
  std::size_t preparedNotices;  // the notices the frame is owed once the upload has ended
};
const FrameOrder kFrameOrders[] = {
    {"SetAgainWhileTheReleaseRuns", {Call::PrepareRelease, Call::Release, Call::SetCommunication}, 0},
    {"PreparedTwice", {Call::PrepareRelease, Call::PrepareRelease}, 1},
    {"PreparedTwiceThenSetAgain",
     {Call::PrepareRelease, Call::PrepareRelease, Call::Release, Call::SetCommunication},
     0},
};

void PrintTo(const FrameOrder& order, std::ostream* out) {
  *out << order.name;
}

using Overlap = std::tuple<DeviceCase, FrameOrder>;

class DeviceReleaseOverlap : public testing::TestWithParam<Overlap>, protected DeviceOnChannel {
 protected:
  DeviceReleaseOverlap() : DeviceOnChannel(std::get<0>(GetParam())) {}

  static const DeviceCase& Device() { return std::get<0>(GetParam()); }
  static const FrameOrder& Order() { return std::get<1>(GetParam()); }

  // The frame's call, timed; each is answered true.
  void Make(Call call) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = E_FAIL;
    const auto took = TimeFrameCall([&] {
      switch (call) {
        case Call::PrepareRelease:
          hr = dtm_.dtm->PrepareToReleaseCommunication(&ok);
          break;
        case Call::Release:
          hr = dtm_.dtm->ReleaseCommunication(&ok);
          break;
        case Call::SetCommunication:
          hr = dtm_.dtm->SetCommunication(channel_.get(), &ok);
          break;
      }
    });
    EXPECT_LT(took, kFrameCallLimit) << "call " << static_cast<int>(call) << " waited for the device";
    EXPECT_EQ(hr, S_OK);
    EXPECT_NE(ok, VARIANT_FALSE);
  }

  bool Upload(const std::u16string& invokeId) {
    VARIANT_BOOL accepted = VARIANT_FALSE;
    return dtm_.online->UploadRequest(invokeId, u"", &accepted) == S_OK && accepted != VARIANT_FALSE;
  }

  // The new communication serves a page and a whole upload.
  void ExpectServed() {
    const long code = Device().firstVariablePage;
    std::u16string reply;
    const std::size_t before = control_->Updates().size();
    ASSERT_EQ(
        dtm_.ui->RequestRead(com::FormatDecimal(code),
                             krn::test::RequestDocument({}, core_->Identity().readRequestValues), &reply),
        S_OK);
    ASSERT_TRUE(control_->WaitForUpdates(before + 1, 10s));
    EXPECT_TRUE(krn::test::WaitUntil(
        [&] {
          for (const auto& [replyCode, text] : control_->Updates())
            if (replyCode == code * 100 && !text.empty()) return true;
          return false;
        },
        10s))
        << "no answer to page " << code;
    ASSERT_TRUE(Upload(u"transfer-2"));
    ASSERT_TRUE(krn::test::WaitUntil(
        [&] {
          for (const krn::test::RecordedCall& call : frame_->Log().CallsOf("OnUploadFinished"))
            if (call.args.at(0) == u"transfer-2") return true;
          return false;
        },
        10s));
    for (const krn::test::RecordedCall& call : frame_->Log().CallsOf("OnUploadFinished")) {
      if (call.args.at(0) == u"transfer-2") {
        EXPECT_EQ(call.args.at(1), u"1") << "the upload failed";
      }
    }
  }
};

std::string DescribeOverlap(const testing::TestParamInfo<Overlap>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

TEST_P(DeviceReleaseOverlap, EveryCallReturnsAtOnceAndALateReleaseLeavesTheNewCommunication) {
  ASSERT_TRUE(dtm_);
  Connect();
  bus_.HangAccesses(kAddress);
  ASSERT_TRUE(Upload(u"transfer-1"));
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, 10s)) << "the upload never reached the device";
  for (Call call : Order().calls) Make(call);
  bus_.ReleaseHang(kAddress);

  const bool setAgain = Order().calls.back() == Call::SetCommunication;
  if (setAgain) {
    ASSERT_TRUE(krn::test::WaitUntil(
        [&] { return core_->GetStateText() == u"Connected" && core_->PAUtilities().IsConnected(); }, 10s))
        << "the new communication did not connect";
    EXPECT_EQ(core_->GetState(), DtmState::Online);
    EXPECT_EQ(channel_->ConnectionCount(), 1u);
    ExpectServed();
    EXPECT_EQ(core_->GetState(), DtmState::Online);
  } else {
    ASSERT_TRUE(frame_->Log().WaitFor("OnPreparedToReleaseCommunication", 1, 10s));
    EXPECT_TRUE(krn::test::WaitUntil([&] { return channel_->ConnectionCount() == 0; }, 10s));
  }
  // Once the release has run out, nothing more comes: a second shutdown would tell again.
  ASSERT_TRUE(krn::test::WaitUntil(
      [&] {
        return !frame_->Log().CallsOf("OnProgress").empty() &&
               frame_->Log().CallsOf("OnProgress").back().args.at(2) == u"100";
      },
      10s));
  EXPECT_EQ(frame_->Log().Count("OnPreparedToReleaseCommunication"), Order().preparedNotices);
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if (entry.level <= LOG_LEVEL_WARNING)
      ADD_FAILURE() << "logged as a fault: " << Narrow(entry.text) << " (" << Narrow(entry.detail) << ")";
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, DeviceReleaseOverlap,
                         testing::Combine(testing::ValuesIn(family::test::FamilyDevices()),
                                          testing::ValuesIn(kFrameOrders)),
                         DescribeOverlap);

}  // namespace
}  // namespace krn::robustness
