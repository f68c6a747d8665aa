// One device DTM of the family as a frame sets it up, on a simulated channel to its simulated device,
// with a recording frame and a registered control, on a standing process clock: the fixture of the
// release scenarios. Also the wall time of a frame's call made while the device's access is held on
// the bus.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "every_device/family_devices.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "support/recording_control.h"
#include "support/recording_frame.h"
#include "timing/clock.h"

namespace krn::robustness {

// A frame's call never waits for the device: it returns within 100 ms. The margin is what a loaded
// machine under a sanitizer adds; a call that waits for the held access takes seconds.
inline constexpr std::chrono::milliseconds kFrameCallLimit{100 + 400};

class DeviceOnChannel {
 public:
  static constexpr std::uint8_t kAddress = 9;

  explicit DeviceOnChannel(const family::test::DeviceCase& device);
  // Lets go of whatever a failed test left held, releases and drops the DTM as a frame does, and
  // waits for the threads it ends on.
  ~DeviceOnChannel();
  DeviceOnChannel(const DeviceOnChannel&) = delete;
  DeviceOnChannel& operator=(const DeviceOnChannel&) = delete;

  // Sets the communication and waits for the connect.
  void Connect();
  // Wall time of `call`. A call that waits for the held access would wait for ever on the standing
  // clock: after a few seconds the bus lets the access go, so that the test fails instead.
  std::chrono::steady_clock::duration TimeFrameCall(const std::function<void()>& call);

 protected:
  timing::ManualClock clock_;
  sim::CSimulatedBus bus_;
  com::ComPtr<sim::CSimulatedChannel> channel_;
  com::ComPtr<krn::test::RecordingFrame> frame_{new krn::test::RecordingFrame()};
  com::ComPtr<krn::test::RecordingControl> control_{
      new krn::test::RecordingControl("control", true, frame_->SharedLog())};
  family::test::AnyDtm dtm_;
  CDeviceDtmCore* core_ = nullptr;
};

}  // namespace krn::robustness
