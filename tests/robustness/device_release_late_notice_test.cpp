// A device DTM's release tells the frame it is prepared only after the answers of the pages that ran
// have reached the controls. A frame that does not wait for the notice releases the communication and
// sets it again while a control is still slow to take a note: the release, done by then, must not tell
// the frame of itself any more, for the frame would take the notice for the new communication and let
// that go. Every device.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "com/text.h"
#include "dtmbase/dtm_state.h"
#include "dtmbase/logger.h"
#include "every_device/family_devices.h"
#include "robustness/release/device_on_channel.h"
#include "robustness/support/holding_gate.h"
#include "support/device_dtm_helpers.h"
#include "support/recording_control.h"

namespace krn::robustness {
namespace {

using namespace std::chrono_literals;
using family::test::DeviceCase;

// A control that, while held, keeps every note it is given until let go: it holds the DTM's
// user-interface manager meanwhile.
class NoteHoldingControl : public krn::test::RecordingControl, public HoldingGate {
 public:
  using RecordingControl::RecordingControl;

  HRESULT UpdateUI(long code, const std::u16string& text) override {
    Pass();
    return RecordingControl::UpdateUI(code, text);
  }
};

class DeviceReleaseLateNotice : public testing::TestWithParam<DeviceCase>, protected DeviceOnChannel {
 protected:
  DeviceReleaseLateNotice() : DeviceOnChannel(GetParam()) {}
  ~DeviceReleaseLateNotice() override { slow_->LetGo(); }

  // The release's progress has ended: it has closed the connection and decided whether to tell.
  bool ReleaseDecided() {
    for (const krn::test::RecordedCall& call : frame_->Log().CallsOf("OnProgress"))
      if (call.args.at(1) == u"Shutdown ... Please wait..." && call.args.at(2) == u"100") return true;
    return false;
  }
  bool ReleaseEnded() {
    if (frame_->Log().Count("OnPreparedToReleaseCommunication") > 0) return true;
    for (const LogEntry& entry : CLogger::Instance().Entries())
      if (entry.text.find(u"the frame is not told") != std::u16string::npos) return true;
    return false;
  }

  com::ComPtr<NoteHoldingControl> slow_{new NoteHoldingControl("slow", true, frame_->SharedLog())};
};

TEST_P(DeviceReleaseLateNotice, ACommunicationSetWhileAControlTakesItsNotesSilencesTheNotice) {
  ASSERT_TRUE(dtm_);
  ASSERT_TRUE(slow_->RegisterWith(*dtm_.services, u"invoke-slow"));
  Connect();
  // A page answer the slow control keeps: the user-interface manager is busy with it.
  slow_->Hold();
  const long code = GetParam().firstVariablePage;
  std::u16string reply;
  ASSERT_EQ(dtm_.ui->RequestRead(com::FormatDecimal(code),
                                 krn::test::RequestDocument({}, core_->Identity().readRequestValues), &reply),
            S_OK);
  ASSERT_TRUE(slow_->WaitUntilHolding(10s)) << "the page answer never reached the control";

  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_.dtm->PrepareToReleaseCommunication(&ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  // The release has closed the connection and taken its decision; it waits for the controls now.
  ASSERT_TRUE(krn::test::WaitUntil([&] { return ReleaseDecided(); }, 10s)) << "the release never ran out";
  EXPECT_EQ(frame_->Log().Count("OnPreparedToReleaseCommunication"), 0u) << "told before the controls";
  ASSERT_EQ(dtm_.dtm->ReleaseCommunication(&ok), S_OK);
  ASSERT_EQ(dtm_.dtm->SetCommunication(channel_.get(), &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  slow_->LetGo();

  ASSERT_TRUE(krn::test::WaitUntil([&] { return ReleaseEnded(); }, 10s));
  EXPECT_EQ(frame_->Log().Count("OnPreparedToReleaseCommunication"), 0u)
      << "the frame was told of a release it no longer waits for";
  ASSERT_TRUE(krn::test::WaitUntil(
      [&] { return core_->GetStateText() == u"Connected" && core_->PAUtilities().IsConnected(); }, 10s))
      << "the new communication did not connect";
  EXPECT_EQ(core_->GetState(), DtmState::Online);
  EXPECT_EQ(channel_->ConnectionCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, DeviceReleaseLateNotice,
                         testing::ValuesIn(family::test::FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace krn::robustness
