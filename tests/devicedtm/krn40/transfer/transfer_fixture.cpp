/*
 * Sets up one KRN40 instance for upload and download tests and checks what a transfer leaves
 * behind. A test calls Connect, queues a request, waits in WaitFinished and then reads the outcome
 * from three places: the bus log, the frame's call log and the control's notes. The wait has to
 * come before the checks because a request only queues its transfer.
 */
#include "transfer_fixture.h"

#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/transfer/transfer_rows.h"
#include "dtmbase/apartment.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/krn40_profile.h"

namespace krn40::test {
namespace {

const char kModuleAnchor = 0;  // any address inside this program stands for the module

using krn::test::WaitUntil;

}  // namespace

TransferTest::TransferTest() {
  bus_.Plug(kAddress, sim::Krn40Profile());
  channel_ = sim::CSimulatedChannel::Create(bus_);
  frame_ = com::ComPtr<ProgressPlacingFrame>(new ProgressPlacingFrame(bus_, kAddress));
  dtm_ = krn::test::CreateDeviceDtm<CDTMCore<CDTMCoreImpl>>(&kModuleAnchor);
  // The steps below dereference dtm_, so a failed creation is recorded and ends the construction
  // here.
  if (!dtm_) {
    ADD_FAILURE() << "KRN40DTM could not be created";
    return;
  }
  krn::test::StartNewDevice(*dtm_, kSystemTag, frame_.get(), krn::test::DeviceTypeText(u"KRN40"));
  Core().BusInformation().SetBusAddress(kAddress);
  control_ = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl("control"));
  EXPECT_TRUE(control_->RegisterWith(*dtm_));
}

TransferTest::~TransferTest() {
  krn::test::ReleaseDeviceDtm(dtm_, FrameLog());
  channel_.reset();
}

void TransferTest::Connect() {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetCommunication(channel_.get(), &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  ASSERT_TRUE(WaitUntil([&] { return Core().GetStateText() == u"Connected"; })) << "no device connection";
  // Clears what connecting logged, so that entry 0 of Accesses is the transfer's first access.
  bus_.ClearAccessLogs();
}

bool TransferTest::RequestUpload(const std::u16string& invokeId) {
  VARIANT_BOOL result = VARIANT_FALSE;
  // The call must return S_OK even when the transfer is refused; a refusal shows only in result.
  EXPECT_EQ(dtm_->UploadRequest(invokeId, u"", &result), S_OK);
  return result != VARIANT_FALSE;
}

bool TransferTest::RequestDownload(const std::u16string& invokeId) {
  VARIANT_BOOL result = VARIANT_FALSE;
  EXPECT_EQ(dtm_->DownloadRequest(invokeId, u"", &result), S_OK);
  return result != VARIANT_FALSE;
}

void TransferTest::WaitFinished(const std::string& method, std::size_t count) {
  // The closing steps after the finished notice end with leaving DeviceAccessLock.
  ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), method, count, DeviceAccessLock()))
      << method << " did not come, or DeviceAccessLock stays held";
}

std::vector<std::pair<long, std::u16string>> TransferTest::ControlUpdates(
    krn::test::RecordingControl& control) {
  // Notes are delivered after they are queued, so a copy taken without this wait could lack the
  // last ones.
  Core().GetUIManager().WaitIdle();
  return control.Updates();
}

std::uint32_t TransferTest::DataSetState() {
  return Core().GetPersistenceManager().GetDataSetState();
}

std::vector<std::vector<std::u16string>> TransferTest::Finished(const std::string& method) {
  return krn::test::CallArguments(FrameLog(), method);
}

std::vector<std::string> TransferTest::OutcomeCalls(const std::string& finishedMethod) {
  return krn::test::OutcomeCalls(FrameLog(), finishedMethod);
}

// Fits a test with one failed transfer, since the error, the dialog and the finished notice must
// each have come exactly once. For invoke id "upload-1" the notice must be {"upload-1", "0"}; a
// "1" in second place fails.
void TransferTest::ExpectFailure(const std::string& finishedMethod, const std::u16string& errorMessage,
                                 const std::u16string& userMessage, const std::u16string& invokeId) {
  EXPECT_EQ(OutcomeCalls(finishedMethod),
            (std::vector<std::string>{"OnErrorMessage", "UserDialog", finishedMethod}));
  const auto errors = FrameLog().CallsOf("OnErrorMessage");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].args, (std::vector<std::u16string>{kSystemTag, errorMessage}));
  const auto dialogs = FrameLog().CallsOf("UserDialog");
  ASSERT_EQ(dialogs.size(), 1u);
  const std::u16string& message = dialogs[0].args.at(1);
  // The dialog text only has to contain each part; their order and the text around them are not
  // checked.
  for (const std::u16string& part :
       {std::u16string(u"Zodidivu RAD"), userMessage, std::u16string(u"messageExclamation")})
    EXPECT_NE(message.find(part), std::u16string::npos) << Narrow(part) << " not in " << Narrow(message);
  EXPECT_EQ(Finished(finishedMethod), (std::vector<std::vector<std::u16string>>{{invokeId, u"0"}}));
  EXPECT_NE(DataSetState(), kDataSetAllDataLoaded);
}

void TransferTest::ExpectEndedCleanly() {
  EXPECT_FALSE(Core().GetPersistenceManager().IsLockHeld());
  std::vector<std::u16string> communicating;
  for (const auto& [code, text] : ControlUpdates(*control_)) {
    if (code == 1 && text.find(u"isCommunicating") != std::u16string::npos) communicating.push_back(text);
  }
  // The list covers every such note since the control was registered, so it fits a single
  // transfer: a second one would add another pair and make four entries.
  EXPECT_EQ(communicating, (std::vector<std::u16string>{u"<DTMInfo isCommunicating='1' />",
                                                        u"<DTMInfo isCommunicating='0' />"}));
}

std::u16string DeviceValue(std::size_t k) {
  // k counts from 0 and the profile's rows from 1, so k = 0 asks for value 1.
  return com::FromUtf8(sim::Krn40InitialValue(k + 1));
}

}  // namespace krn40::test
