// A KRG60PDTM instance driven as a frame and a control drive it (the family's device fixture) with
// bus address kAddress, above a simulated KRG60-P at that address. Page requests go in through
// RequestRead/RequestWrite, replies come out at the control, device traffic shows in the bus's
// access log.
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
#include "support/device_dtm_test.h"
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

class Krg60Test : public krn::test::DeviceDtmTest<Dtm> {
 protected:
  static constexpr std::uint8_t kAddress = 7;
  static constexpr char16_t kSystemTag[] = u"KRG60_1";

  // The instance holds bus address kAddress from the start.
  Krg60Test();

  HRESULT Read(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  HRESULT Write(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  // The control's notes once every note queued so far has been delivered, without the base
  // library's status notes (code 1).
  std::vector<Update> Replies();
  // Waits until the control holds `count` replies (status notes not counted) and returns them.
  std::vector<Update> WaitForReplies(std::size_t count);
  // The accesses that reached the slave since Connect, in order.
  std::vector<Access> Accesses() const;
};

// The profile's value at (slot, index), as the device answers it.
std::u16string DeviceValue(int slot, int index);

}  // namespace krg60::test
