// KRN40DTM instances driven as a frame and a control drive them, each on its own simulated channel
// above a simulated KRN40-P of a shared bus: page requests go in through RequestRead/RequestWrite,
// replies come out at a registered recording control, device traffic shows in the bus's access log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"
#include "support/recording_control.h"
#include "support/recording_frame.h"

namespace krn40::pages::test {

using Update = std::pair<long, std::u16string>;

// One element of a ViewData reply.
struct TagValue {
  std::u16string tag;
  std::u16string value;
  bool operator==(const TagValue&) const = default;
};

// The elements of a ViewData reply in order. Every element must carry exactly tag, value,
// enabled "1" and modified "0" (a read page sends no unit); a test fails otherwise.
std::vector<TagValue> ReplyElements(const std::u16string& document);

// Request document whose Attribute1..Attribute20 hold `values`, "None" after them.
std::u16string RequestDocument(const std::vector<std::u16string>& values);

class PageDtm {
 public:
  // A new instance with the given bus address, not yet on its channel.
  PageDtm(sim::CSimulatedBus& bus, std::uint8_t address, const std::u16string& systemTag);
  ~PageDtm();
  PageDtm(const PageDtm&) = delete;
  PageDtm& operator=(const PageDtm&) = delete;

  // SetCommunication; with `waitConnected` until the connect command opened the device connection.
  void SetCommunication(bool waitConnected = true);
  CDTMCoreImpl& Core() { return dtm_->Core(); }
  sim::CSimulatedChannel& Channel() { return *channel_; }

  // Queues a page command as the control does; false when the request was refused.
  bool Read(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  bool Write(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  // Waits until the control holds `count` notes and returns them all.
  std::vector<Update> WaitForUpdates(std::size_t count);
  std::vector<Update> Updates() { return control_->Updates(); }

 private:
  com::ComPtr<sim::CSimulatedChannel> channel_;
  com::ComPtr<krn::test::RecordingFrame> frame_;
  com::ComPtr<CDTMCore<CDTMCoreImpl>> dtm_;
  com::ComPtr<krn::test::RecordingControl> control_;
};

// One connected instance at kAddress above a KRN40-P.
class PageTest : public ::testing::Test {
 protected:
  static constexpr std::uint8_t kAddress = 5;

  PageTest();
  void SetUp() override;

  // Runs one page command and answers its reply (the control's one new note).
  Update ReadCommand(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  Update WriteCommand(const std::u16string& code, const std::vector<std::u16string>& attributes = {});
  // The accesses that reached the slave since the last call.
  std::vector<sim::AccessRecord> TakeAccesses();
  // The slave's current value of a parameter as hex text; fails the test when it has none.
  std::u16string SlaveValue(std::int32_t slot, std::int32_t index);

  sim::CSimulatedBus bus_;
  std::unique_ptr<PageDtm> dtm_;

 private:
  Update Next();
  std::size_t seen_ = 0;
};

}  // namespace krn40::pages::test
