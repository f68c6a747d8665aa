// Faults that strike a KRN40DTM on the simulated channel while it works: the slave vanishing in the
// middle of an upload, and the communication released while page commands wait in the worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "com/text.h"
#include "devicedtm/krn40/transfer/transfer_rows.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/services.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/krn40_profile.h"
#include "support/device_dtm_helpers.h"
#include "transfer_fixture.h"

namespace krn40::test {
namespace {

using namespace std::chrono_literals;

constexpr char16_t kUploadFailedText[] =
    u"Upload failed. Please ensure that the DTM is online with the correct device address, and the "
    u"physical device is connected properly.";
constexpr char16_t kOldValue[] = u"0BAD";  // no device value looks like this

// A page request as the control sends it: twenty attributes, none carrying a value.
std::u16string EmptyPageRequest() {
  std::u16string attributes;
  for (int k = 1; k <= 20; ++k) attributes += u" Attribute" + com::FormatDecimal(k) + u"='None'";
  return u"<ViewData><ControlData" + attributes + u" /></ViewData>";
}

using FaultScenario = TransferTest;

TEST_F(FaultScenario, ASlaveThatVanishesMidUploadLeavesTheDataSetAsItWasAndTheNextUploadWorks) {
  Connect();
  for (std::size_t k = 0; k < kTransferCount; ++k) Variable(k + 1).SetValue(std::u16string(kOldValue));
  const krn::test::DataSetSnapshot before = krn::test::TakeSnapshot(*dtm_);
  bus_.DelayAccesses(kAddress, 3ms);  // slow enough to pull the plug between two reads
  ASSERT_TRUE(RequestUpload(u"upload-1"));
  ASSERT_TRUE(krn::test::WaitUntil([&] { return Accesses().size() >= kTransferCount / 3; }, 10s));
  ASSERT_TRUE(bus_.Unplug(kAddress));
  WaitFinished("OnUploadFinished");

  // Only reads that reached the slave are logged, all of them answered.
  const auto accesses = Accesses();
  ASSERT_GT(accesses.size(), 0u);
  ASSERT_LT(accesses.size(), kTransferCount) << "the slave vanished only after the upload";
  for (const sim::AccessRecord& access : accesses) EXPECT_EQ(access.status, sim::BusStatus::Ok);
  EXPECT_EQ(krn::test::TakeSnapshot(*dtm_), before) << "a failed upload changes nothing";
  ExpectFailure("OnUploadFinished", u"Upload failed!", kUploadFailedText, u"upload-1");
  ExpectEndedCleanly();

  bus_.ClearInjection(kAddress);
  bus_.Plug(kAddress, sim::Krn40Profile());
  ASSERT_TRUE(RequestUpload(u"upload-2"));
  WaitFinished("OnUploadFinished", 2);
  EXPECT_EQ(Finished("OnUploadFinished").back(), (std::vector<std::u16string>{u"upload-2", u"1"}));
  for (std::size_t k = 0; k < kTransferCount; ++k) EXPECT_EQ(Variable(k + 1).GetValue(), DeviceValue(k)) << k;
  EXPECT_FALSE(Core().GetPersistenceManager().IsLockHeld());
}

TEST_F(FaultScenario, ReleasingTheCommunicationRunsTheQueuedPageCommandsFirstAndThenSignalsTheRelease) {
  auto control = com::ComPtr<krn::test::RecordingControl>(
      new krn::test::RecordingControl("pages", true, frame_->SharedLog()));
  ASSERT_TRUE(control->RegisterWith(*dtm_));
  Connect();
  bus_.DelayAccesses(kAddress, 2ms);  // the pages are still queued when the release comes
  const std::vector<std::u16string> codes = {u"1", u"2", u"3", u"4"};
  for (const auto& code : codes) {
    std::u16string reply;
    ASSERT_EQ(static_cast<IUIServices&>(*dtm_).RequestRead(code, EmptyPageRequest(), &reply), S_OK);
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&ok), S_OK);
  ASSERT_TRUE(FrameLog().WaitFor("OnPreparedToReleaseCommunication", 1, 20s))
      << "the release was not signalled";
  Core().GetUIManager().WaitIdle();

  // Every queued page read its parameters and answered before the frame heard of the release.
  std::vector<std::u16string> answered;
  bool prepared = false;
  for (const krn::test::RecordedCall& call : FrameLog().Calls()) {
    if (call.method == "OnPreparedToReleaseCommunication") prepared = true;
    if (call.method == "UpdateUI" && call.source == "control:pages" && !call.args.empty() &&
        call.args[0] != u"1") {
      EXPECT_FALSE(prepared) << "a page answered after the release was signalled";
      answered.push_back(call.args[0]);
    }
  }
  EXPECT_EQ(answered, (std::vector<std::u16string>{u"100", u"200", u"300", u"400"}));
  const std::size_t accesses = Accesses().size();
  EXPECT_GE(accesses, codes.size());
  ASSERT_EQ(dtm_->ReleaseCommunication(&ok), S_OK);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(Accesses().size(), accesses) << "the device was reached after the release";
  std::u16string reply;
  EXPECT_EQ(static_cast<IUIServices&>(*dtm_).RequestRead(u"1", EmptyPageRequest(), &reply), S_OK)
      << "a request after the release is dropped quietly";
}

}  // namespace
}  // namespace krn40::test
