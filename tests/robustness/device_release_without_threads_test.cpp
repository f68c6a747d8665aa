// A system that has no thread left to give: every thread start of a device DTM's release is refused
// (its shutdown thread, the shutdown's progress ticker, the closing thread of a DTM let go). The
// release then runs whole within the frame's call: the upload queued before it ends, the device
// connection closes and the channel is let go, and only then is the frame told that the release is
// prepared; a DTM let go with its communication set closes its connection within the frame's last
// release. Every device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>

#include "dtmbase/apartment.h"
#include "dtmbase/release_threads.h"
#include "every_device/family_devices.h"
#include "robustness/release/device_on_channel.h"
#include "robustness/support/release_orders.h"
#include "simulator/channel/simulated_channel.h"
#include "support/device_dtm_helpers.h"

namespace krn::robustness {
namespace {

using namespace std::chrono_literals;
using family::test::DeviceCase;

class DeviceReleaseWithoutThreads : public testing::TestWithParam<DeviceCase>, protected DeviceOnChannel {
 protected:
  DeviceReleaseWithoutThreads() : DeviceOnChannel(GetParam()) {}
  ~DeviceReleaseWithoutThreads() override { dtmbase::RefuseReleaseThreadsForTests(false); }
};

TEST_P(DeviceReleaseWithoutThreads, TheReleaseRunsWholeWithinTheCallBeforeTheFrameIsTold) {
  ASSERT_TRUE(dtm_);
  Connect();
  std::atomic<bool> releasing{false};
  std::size_t connectionsAtNotice = 0;
  std::size_t uploadsEndedAtNotice = 0;
  // The held upload goes on once the release has begun (its progress shows), so that a release that
  // waits for it can end.
  frame_->OnCall("OnProgress", [&] {
    if (releasing) bus_.ReleaseHang(kAddress);
  });
  frame_->OnCall("OnPreparedToReleaseCommunication", [&] {
    connectionsAtNotice = channel_->ConnectionCount();
    uploadsEndedAtNotice = frame_->Log().Count("OnUploadFinished");
  });
  bus_.HangAccesses(kAddress);
  VARIANT_BOOL accepted = VARIANT_FALSE;
  ASSERT_EQ(dtm_.online->UploadRequest(u"up", u"", &accepted), S_OK);
  ASSERT_NE(accepted, VARIANT_FALSE);
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, 10s));

  dtmbase::RefuseReleaseThreadsForTests(true);
  releasing = true;
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dtm_.dtm->PrepareToReleaseCommunication(&ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  bus_.ReleaseHang(kAddress);  // a release that did not wait leaves the upload held no longer

  EXPECT_EQ(frame_->Log().Count("OnPreparedToReleaseCommunication"), 1u);  // within the call
  EXPECT_EQ(uploadsEndedAtNotice, 1u) << "the frame was told before the queued upload ended";
  EXPECT_EQ(connectionsAtNotice, 0u) << "the frame was told with the device connection open";
  EXPECT_EQ(channel_->ConnectionCount(), 0u);
  ok = VARIANT_FALSE;
  EXPECT_EQ(dtm_.dtm->ReleaseCommunication(&ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
}

// Let go with its communication still set and no closing thread to give, the DTM ends within the
// frame's last release, and closes its device connection there as a closing thread would: the
// disconnect reaches the channel within the call (its answer is not waited for).
TEST_P(DeviceReleaseWithoutThreads, ADtmLetGoWithItsCommunicationSetClosesItsConnectionWithinTheCall) {
  ASSERT_TRUE(dtm_);
  Connect();
  ASSERT_EQ(channel_->ConnectionCount(), 1u);
  const auto disconnects = [&] {
    std::size_t count = 0;
    for (const sim::CSimulatedChannel::RecordedRequest& request : channel_->Requests())
      if (request.kind == sim::CSimulatedChannel::RequestKind::Disconnect && request.accepted) ++count;
    return count;
  };

  dtmbase::RefuseReleaseThreadsForTests(true);
  MakeReleaseCalls(*dtm_.dtm, kReleaseOrders[3]);
  ASSERT_FALSE(kReleaseOrders[3].prepareCommunicationRelease || kReleaseOrders[3].releaseCommunication);
  dtm_ = {};
  PumpApartment();
  EXPECT_EQ(disconnects(), 1u) << "the DTM let go sent the channel no disconnect";
  EXPECT_TRUE(krn::test::WaitUntil([&] { return channel_->ConnectionCount() == 0; }, 10s))
      << "the channel still holds the connection of the DTM let go";
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, DeviceReleaseWithoutThreads,
                         testing::ValuesIn(family::test::FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace krn::robustness
