// A KHX70PPDTM instance as a frame and its control drive it (the family's device fixture) above a
// simulated KHX70-PP at kAddress. Requests go in through RequestRead/RequestWrite and the frame's
// IDtmOnlineParameter entries; replies come out at the control, device traffic shows in the bus's
// access log.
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
#include "support/device_dtm_test.h"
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

class Khx70Test : public krn::test::DeviceDtmTest<Dtm> {
 protected:
  static constexpr std::uint8_t kAddress = 5;

  Khx70Test();

  // Sets the bus address, then SetCommunication; with `waitConnected` until the connect command
  // opened the device connection. The access log starts empty afterwards.
  void Connect(bool waitConnected = true);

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

 private:
  std::size_t seen_ = 0;  // control notes already answered by ReadCommand / WriteCommand
  Update Next();
};

}  // namespace khx70::test
