// A KRN40DTM instance as a frame drives it: created through CDTMCore, given a recording frame and a
// new data set, configured; optionally a simulated channel above a simulated
// KRN40-P at the instance's bus address (0 for a new instance) and a registered recording control.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "com/stream.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"
#include "krn40_instance.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "support/recording_control.h"
#include "support/recording_frame.h"

namespace krn40::test {

using Updates = std::vector<std::pair<long, std::u16string>>;

class CoreTest : public testing::Test {
 protected:
  static constexpr std::uint8_t kAddress = 0;  // the bus address of a new instance

  CoreTest();
  ~CoreTest() override;

  CDTMCoreImpl& Core() { return dtm_->Core(); }
  krn::test::CallLog& FrameLog() { return frame_->Log(); }
  // Registers the recording control with the DTM.
  void RegisterControl();
  // SetCommunication on the simulated channel; with `waitConnected` until the connect command opened
  // the device connection.
  void SetCommunication(bool waitConnected = true);
  // PrepareToReleaseCommunication, the prepared notice, ReleaseCommunication.
  void ReleaseCommunication();
  // The control's notes once every note queued so far has been delivered.
  Updates ControlUpdates();
  HRESULT Read(const std::u16string& code, const std::u16string& request = RequestDocument());
  HRESULT Write(const std::u16string& code, const std::u16string& request = RequestDocument());
  std::u16string Value(std::size_t row) { return Core().DataSetVariable(row).GetValue(); }

  sim::CSimulatedBus bus_;
  com::ComPtr<sim::CSimulatedChannel> channel_;
  com::ComPtr<krn::test::RecordingFrame> frame_;
  com::ComPtr<Dtm> dtm_;
  com::ComPtr<krn::test::RecordingControl> control_;
};

}  // namespace krn40::test
