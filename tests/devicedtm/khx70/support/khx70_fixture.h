// A KHX70PPDTM instance as a frame and its control drive it: created through CDTMCore, given a
// recording frame, a new data set and the bus address of a simulated KHX70-PP on a simulated channel,
// with a registered recording control. Requests go in through RequestRead/RequestWrite and the
// frame's IDtmOnlineParameter entries; replies come out at the control, device traffic shows in the
// bus's access log, and the frame notes how many accesses were made at each progress report.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "devicedtm/khx70/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"
#include "support/recording_frame.h"

namespace khx70::test {

using Dtm = CDTMCore<CDTMCoreImpl>;
using Update = std::pair<long, std::u16string>;

using krn::test::ProgressPlacingFrame;
using krn::test::ProgressReport;
using krn::test::ReplyElements;
using krn::test::TagValue;

// The KHX70-PP's device type text, as the frame passes it to InitNew, under another name if given.
inline std::u16string DeviceTypeText(const std::u16string& name = u"KHX70-PP") {
  return krn::test::DeviceTypeText(name, u"2016-11-26");
}
// A KHX70PPDTM object as the class factory makes it; null when creation failed.
com::ComPtr<Dtm> CreateDtm();
// A request document whose Attribute1..AttributeN hold `values`, "None" after them; a write request
// carries 26 attributes, a read request 11.
inline std::u16string RequestDocument(const std::vector<std::u16string>& values = {},
                                      std::size_t count = 26) {
  return krn::test::RequestDocument(values, count);
}

class Khx70Test : public testing::Test {
 protected:
  static constexpr std::uint8_t kAddress = 5;

  Khx70Test();
  ~Khx70Test() override;

  CDTMCoreImpl& Core() { return dtm_->Core(); }
  krn::test::CallLog& FrameLog() { return frame_->Log(); }
  std::u16string Value(std::size_t row) { return Core().DataSetVariable(row).GetValue(); }

  // SetCommunication; with `waitConnected` until the connect command opened the device connection.
  // The access log starts empty afterwards.
  void Connect(bool waitConnected = true);
  // PrepareToReleaseCommunication, the prepared notice, ReleaseCommunication.
  void ReleaseCommunication();

  HRESULT Read(const std::u16string& code, const std::u16string& request);
  HRESULT Write(const std::u16string& code, const std::u16string& request);
  // Runs one page command with Attribute1.. = `attributes` and answers its reply, the control's one
  // new note.
  Update ReadCommand(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  Update WriteCommand(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  // The control's notes once every note queued so far has been delivered.
  std::vector<Update> ControlUpdates();

  // The accesses that reached the slave since the last call.
  std::vector<sim::AccessRecord> TakeAccesses();
  // The slave's current value of a parameter as hex text; empty when it has none.
  std::u16string SlaveValue(std::int32_t slot, std::int32_t index);

  // Whole-set transfers as the frame's IDtmOnlineParameter asks for them; answer the request's result.
  bool RequestUpload(const std::u16string& invokeId);
  bool RequestDownload(const std::u16string& invokeId);
  // Waits for `count` finished notices of the method and for the last run to leave DeviceAccessLock.
  void WaitFinished(const std::string& method, std::size_t count = 1);
  // The arguments of each finished notice of the method: invoke id, success "1" or "0".
  std::vector<std::vector<std::u16string>> Finished(const std::string& method);
  // The frame calls that tell a transfer's outcome, in order: error message, user dialog, finished.
  std::vector<std::string> OutcomeCalls(const std::string& finishedMethod);

  sim::CSimulatedBus bus_;
  com::ComPtr<sim::CSimulatedChannel> channel_;
  com::ComPtr<ProgressPlacingFrame> frame_;
  com::ComPtr<Dtm> dtm_;
  com::ComPtr<krn::test::RecordingControl> control_;

 private:
  std::size_t seen_ = 0;  // control notes already answered by ReadCommand / WriteCommand
  Update Next();
};

}  // namespace khx70::test
