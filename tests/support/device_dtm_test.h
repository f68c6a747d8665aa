// A device DTM instance as a frame and its control drive it: created as the class factory makes it,
// given a recording frame (which notes how many device accesses had been made at each progress
// report) and a new data set, with a registered recording control, above a simulated channel and
// the simulated device of `profile` at `address`. The device folders' fixtures add their own
// request helpers on top.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "dtmbase/dtm_core.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "simulator/profiles/device_profile.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"
#include "support/recording_frame.h"

namespace krn::test {

// What a fixture needs to know of its device.
template <class Dtm>
struct DeviceUnderTest {
  std::uint8_t address;
  const sim::DeviceProfile& profile;
  std::u16string systemTag;
  std::u16string deviceTypeText;  // as the frame passes it to InitNew
  com::ComPtr<Dtm> (*create)();   // the object as the class factory makes it; null on failure
  std::mutex& (*accessLock)();    // the library's device lock, which a transfer leaves last
};

template <class Dtm>
class DeviceDtmTest : public testing::Test {
 protected:
  explicit DeviceDtmTest(const DeviceUnderTest<Dtm>& device)
      : address_(device.address), accessLock_(device.accessLock) {
    bus_.Plug(address_, device.profile);
    channel_ = sim::CSimulatedChannel::Create(bus_);
    frame_ = com::ComPtr<ProgressPlacingFrame>(new ProgressPlacingFrame(bus_, address_));
    dtm_ = device.create();
    if (!dtm_) {
      ADD_FAILURE() << Narrow(device.systemTag) << ": the device DTM could not be created";
      return;
    }
    StartNewDevice(*dtm_, device.systemTag, frame_.get(), device.deviceTypeText);
    control_ = com::ComPtr<RecordingControl>(new RecordingControl("control"));
    EXPECT_TRUE(control_->RegisterWith(*dtm_));
  }
  ~DeviceDtmTest() override {
    ReleaseDeviceDtm(dtm_, FrameLog());
    channel_.reset();
  }

  auto& Core() { return dtm_->Core(); }
  CallLog& FrameLog() { return frame_->Log(); }
  std::u16string Value(std::size_t row) { return Core().DataSetVariable(row).GetValue(); }

  // SetCommunication; with `waitConnected` until the connect command has run whole: the device
  // connection is open and both function signals of the connect (the state change and the online
  // functions published last) reached the frame. The access log starts empty afterwards.
  void Connect(bool waitConnected = true) {
    const std::size_t signals = FrameLog().Count("OnFunctionChanged");
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm_->SetCommunication(channel_.get(), &ok), S_OK);
    ASSERT_NE(ok, VARIANT_FALSE);
    if (!waitConnected) return;
    ASSERT_TRUE(WaitUntil([&] { return Core().GetStateText() == u"Connected"; })) << "no device connection";
    ASSERT_TRUE(WaitUntil([&] { return FrameLog().Count("OnFunctionChanged") >= signals + 2; }))
        << "the connect did not publish the online functions";
    bus_.ClearAccessLogs();
  }
  // PrepareToReleaseCommunication, the prepared notice, ReleaseCommunication.
  void ReleaseCommunication() { krn::test::ReleaseCommunication(*dtm_, FrameLog()); }

  // Whole-set transfers as the frame's IDtmOnlineParameter asks for them; answer the request's result.
  bool RequestUpload(const std::u16string& invokeId) { return krn::test::RequestUpload(*dtm_, invokeId); }
  bool RequestDownload(const std::u16string& invokeId) { return krn::test::RequestDownload(*dtm_, invokeId); }
  // Waits for `count` finished notices of the method and for the last run to leave the device lock.
  void WaitFinished(const std::string& method, std::size_t count = 1) {
    ASSERT_TRUE(WaitForTransferEnd(FrameLog(), method, count, accessLock_()))
        << method << " did not come, or the device lock stays held";
  }
  // The arguments of each finished notice of the method: invoke id, success "1" or "0".
  std::vector<std::vector<std::u16string>> Finished(const std::string& method) {
    return CallArguments(FrameLog(), method);
  }
  // The frame calls that tell a transfer's outcome, in order: error message, user dialog, finished.
  std::vector<std::string> OutcomeCalls(const std::string& finishedMethod) {
    return krn::test::OutcomeCalls(FrameLog(), finishedMethod);
  }

  sim::CSimulatedBus bus_;
  com::ComPtr<sim::CSimulatedChannel> channel_;
  com::ComPtr<ProgressPlacingFrame> frame_;
  com::ComPtr<Dtm> dtm_;
  com::ComPtr<RecordingControl> control_;

 private:
  std::uint8_t address_;
  std::mutex& (*accessLock_)();
};

}  // namespace krn::test
