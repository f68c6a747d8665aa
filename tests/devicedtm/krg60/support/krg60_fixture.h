// A KRG60PDTM instance driven as a frame and a control drive it: created through CDTMCore, given a
// recording frame, a new data set and bus address kAddress, with a registered recording control;
// a simulated channel above a simulated KRG60-P at that address. Page requests go in through
// RequestRead/RequestWrite, replies come out at the control, device traffic shows in the bus's
// access log, and the frame notes how many accesses had been made at each progress report.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "devicedtm/krg60/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"
#include "support/recording_frame.h"

namespace krg60::test {

using Dtm = CDTMCore<CDTMCoreImpl>;
using Update = std::pair<long, std::u16string>;

using krn::test::ProgressPlacingFrame;
using krn::test::ProgressReport;
using krn::test::ReplyElements;
using krn::test::TagValue;
using krn::test::WaitUntil;

// The device type text the frame passes to InitNew for a device named `name`.
std::u16string DeviceTypeText(const std::u16string& name = u"KRG60-P");
// A KRG60PDTM object as the class factory makes it; null when creation failed.
com::ComPtr<Dtm> CreateDtm();
// A request document whose Attribute1..Attribute`count` hold `values`, "None" after them.
std::u16string RequestDocument(const std::vector<std::u16string>& values = {}, std::size_t count = 36);

// One device access as (slot, index), and the bytes of a write as hex text.
struct Access {
  int slot, index;
  std::u16string written;  // empty for a read
  bool operator==(const Access&) const = default;
};
void PrintTo(const Access& access, std::ostream* out);

class Krg60Test : public testing::Test {
 protected:
  static constexpr std::uint8_t kAddress = 7;
  static constexpr char16_t kSystemTag[] = u"KRG60_1";

  Krg60Test();
  ~Krg60Test() override;

  CDTMCoreImpl& Core() { return dtm_->Core(); }
  krn::test::CallLog& FrameLog() { return frame_->Log(); }
  std::u16string Value(std::size_t row) { return Core().DataSetVariable(row).GetValue(); }

  // SetCommunication; with `waitConnected` until the connect command opened the device connection;
  // the access log starts empty afterwards.
  void Connect(bool waitConnected = true);
  void ReleaseCommunication();
  HRESULT Read(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  HRESULT Write(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  // The control's notes once every note queued so far has been delivered, without the base
  // library's status notes (code 1).
  std::vector<Update> Replies();
  // Waits until the control holds `count` replies (status notes not counted) and returns them.
  std::vector<Update> WaitForReplies(std::size_t count);
  // The accesses that reached the slave since Connect, in order.
  std::vector<Access> Accesses() const;

  bool RequestUpload(const std::u16string& invokeId);
  bool RequestDownload(const std::u16string& invokeId);
  // Waits for the finished notice of the method and for DeviceAccessLock to be free again.
  void WaitFinished(const std::string& method, std::size_t count = 1);
  // The arguments of each finished notice: invoke id, success "1" or "0".
  std::vector<std::vector<std::u16string>> Finished(const std::string& method);
  // The frame calls that tell the outcome, in order: error message, user dialog, finished notice.
  std::vector<std::string> OutcomeCalls(const std::string& finishedMethod);

  sim::CSimulatedBus bus_;
  com::ComPtr<sim::CSimulatedChannel> channel_;
  com::ComPtr<ProgressPlacingFrame> frame_;
  com::ComPtr<Dtm> dtm_;
  com::ComPtr<krn::test::RecordingControl> control_;
};

// The profile's value at (slot, index), as the device answers it.
std::u16string DeviceValue(int slot, int index);

}  // namespace krg60::test
