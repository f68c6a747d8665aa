// A KRN40DTM instance on a simulated channel above a simulated KRN40-P, with a recording frame and a
// recording control, set up as a frame would (Environment, InitNew, SetCommunication) and released
// in order. The frame notes how many device accesses had been made at each progress report, so that
// a test sees where a report falls between the reads or writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"
#include "support/recording_frame.h"

namespace krn40::test {

using krn::test::ProgressPlacingFrame;
using krn::test::ProgressReport;

class TransferTest : public testing::Test {
 protected:
  static constexpr std::uint8_t kAddress = 7;
  static constexpr char16_t kSystemTag[] = u"KRN40_1";

  // The slave at kAddress holds the KRN40-P profile; a test may plug another before Connect().
  TransferTest();
  ~TransferTest() override;

  // SetCommunication and wait for the connect command; the slave must answer for it to connect.
  void Connect();
  // Queues a transfer as the frame's IDtmOnlineParameter does; answers the request's result.
  bool RequestUpload(const std::u16string& invokeId);
  bool RequestDownload(const std::u16string& invokeId);
  // Waits until the frame has received `count` finished notices of the method and the last run has
  // left DeviceAccessLock.
  void WaitFinished(const std::string& method, std::size_t count = 1);

  CDTMCoreImpl& Core() { return dtm_->Core(); }
  CStringObject& Variable(std::size_t row) { return Core().DataSetVariable(row); }
  krn::test::CallLog& FrameLog() { return frame_->Log(); }
  // The accesses that reached the slave, in order.
  std::vector<sim::AccessRecord> Accesses() const { return bus_.AccessLog(kAddress); }
  // The control's notes once every note queued so far has been delivered.
  std::vector<std::pair<long, std::u16string>> ControlUpdates(krn::test::RecordingControl& control);
  std::uint32_t DataSetState();
  // The arguments of each finished notice of the method: invoke id, success "1" or "0".
  std::vector<std::vector<std::u16string>> Finished(const std::string& method);
  // The frame calls that tell the outcome, in order: error message, user dialog, finished notice.
  std::vector<std::string> OutcomeCalls(const std::string& finishedMethod);
  // A failed transfer: the error message, then the exclamation dialog with the title and the user
  // message, then the finished notice with false; the data-set state is not allDataLoaded.
  void ExpectFailure(const std::string& finishedMethod, const std::u16string& errorMessage,
                     const std::u16string& userMessage, const std::u16string& invokeId);
  // After every run: the communicating flag back off, the data-set lock given back (WaitFinished saw
  // DeviceAccessLock free).
  void ExpectEndedCleanly();

  sim::CSimulatedBus bus_;
  com::ComPtr<sim::CSimulatedChannel> channel_;
  com::ComPtr<ProgressPlacingFrame> frame_;
  com::ComPtr<CDTMCore<CDTMCoreImpl>> dtm_;
  com::ComPtr<krn::test::RecordingControl> control_;
};

// The profile's initial value of transfer row k (0-based) as the device answers it.
std::u16string DeviceValue(std::size_t k);

}  // namespace krn40::test
