/*
 * Stands one DTM instance between a recording frame and a simulated bus, and wraps the calls a
 * frame makes. The device is plugged in before the channel is created on that bus; tests then
 * register the control and set the communication as needed. Connecting, releasing and control
 * notes finish asynchronously, so the helpers wait for state text, log entries or an idle UI
 * manager. Teardown runs from the instance down to the channel.
 */
#include "core_fixture.h"

#include "com/text.h"
#include "dtmbase/apartment.h"
#include "dtmbase/closing_threads.h"
#include "dtmbase/persistence/device_type.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/krn40_profile.h"

namespace krn40::test {

CoreTest::CoreTest() {
  bus_.Plug(kAddress, sim::Krn40Profile());
  channel_ = sim::CSimulatedChannel::Create(bus_);
  frame_ = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  dtm_ = CreateNewDtm(frame_.get());
  // A constructor can't use ASSERT_TRUE, which returns from the function; the destructor skips a
  // null instance.
  if (!dtm_) ADD_FAILURE() << "KRN40DTM could not be created";
  control_ = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl("control"));
}

CoreTest::~CoreTest() {
  if (!dtm_) return;
  if (Core().GetCommunication()) ReleaseCommunication();
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm_->PrepareToRelease(&ok);
  PumpApartment();
  dtm_.reset();
  dtmbase::WaitForClosingThreads();  // an instance let go mid-work ends on a thread of its own
  // Dropped only after the closing threads have ended, since their remaining work may still use
  // the channel.
  channel_.reset();
}

void CoreTest::RegisterControl() {
  ASSERT_TRUE(control_->RegisterWith(*dtm_));
}

void CoreTest::SetCommunication(bool waitConnected) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetCommunication(channel_.get(), &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  if (!waitConnected) return;
  ASSERT_TRUE(WaitUntil([&] { return Core().GetStateText() == u"Connected"; })) << "no device connection";
}

void CoreTest::ReleaseCommunication() {
  // Counted before the request, so a notice from an earlier release can't satisfy the wait: with
  // one logged, it waits for the second.
  const std::size_t before = FrameLog().Count("OnPreparedToReleaseCommunication");
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dtm_->PrepareToReleaseCommunication(&ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  EXPECT_TRUE(FrameLog().WaitFor("OnPreparedToReleaseCommunication", before + 1));
  EXPECT_EQ(dtm_->ReleaseCommunication(&ok), S_OK);
}

Updates CoreTest::ControlUpdates() {
  Core().GetUIManager().WaitIdle();
  return control_->Updates();
}

HRESULT CoreTest::Read(const std::u16string& code, const std::u16string& request) {
  std::u16string reply;
  return dtm_->RequestRead(code, request, &reply);
}

HRESULT CoreTest::Write(const std::u16string& code, const std::u16string& request) {
  std::u16string reply;
  return dtm_->RequestWrite(code, request, &reply);
}

}  // namespace krn40::test
