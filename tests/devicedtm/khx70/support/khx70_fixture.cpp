#include "khx70_fixture.h"

#include "com/text.h"
#include "devicedtm/khx70/device_access_lock.h"
#include "dtmbase/apartment.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/khx70_profile.h"

namespace khx70::test {
namespace {

const char kModuleAnchor = 0;  // any address inside this program stands for the module

using krn::test::WaitUntil;

}  // namespace

com::ComPtr<Dtm> CreateDtm() {
  return krn::test::CreateDeviceDtm<Dtm>(&kModuleAnchor);
}

Khx70Test::Khx70Test() {
  bus_.Plug(kAddress, sim::Khx70Profile());
  channel_ = sim::CSimulatedChannel::Create(bus_);
  frame_ = com::ComPtr<ProgressPlacingFrame>(new ProgressPlacingFrame(bus_, kAddress));
  dtm_ = CreateDtm();
  if (!dtm_) {
    ADD_FAILURE() << "KHX70PPDTM could not be created";
    return;
  }
  krn::test::StartNewDevice(*dtm_, u"KHX70_1", frame_.get(), DeviceTypeText());
  control_ = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl("control"));
  EXPECT_TRUE(control_->RegisterWith(*dtm_));
}

Khx70Test::~Khx70Test() {
  krn::test::ReleaseDeviceDtm(dtm_, FrameLog());
  channel_.reset();
}

void Khx70Test::Connect(bool waitConnected) {
  Core().BusInformation().SetBusAddress(kAddress);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetCommunication(channel_.get(), &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  if (!waitConnected) return;
  ASSERT_TRUE(WaitUntil([&] { return Core().GetStateText() == u"Connected"; })) << "no device connection";
  Core().GetUIManager().WaitIdle();
  seen_ = control_->Updates().size();
  bus_.ClearAccessLogs();
}

void Khx70Test::ReleaseCommunication() {
  krn::test::ReleaseCommunication(*dtm_, FrameLog());
}

HRESULT Khx70Test::Read(const std::u16string& code, const std::u16string& request) {
  std::u16string reply;
  return dtm_->RequestRead(code, request, &reply);
}

HRESULT Khx70Test::Write(const std::u16string& code, const std::u16string& request) {
  std::u16string reply;
  return dtm_->RequestWrite(code, request, &reply);
}

Update Khx70Test::Next() {
  EXPECT_TRUE(control_->WaitForUpdates(seen_ + 1)) << "no reply";
  Core().GetUIManager().WaitIdle();
  const auto updates = control_->Updates();
  if (updates.size() <= seen_) return {-1, u"no reply"};
  EXPECT_EQ(updates.size(), seen_ + 1) << "more than one reply";
  seen_ = updates.size();
  return updates.back();
}

Update Khx70Test::ReadCommand(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  EXPECT_EQ(Read(code, RequestDocument(attributes, 11)), S_OK);
  return Next();
}

Update Khx70Test::WriteCommand(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  EXPECT_EQ(Write(code, RequestDocument(attributes, 26)), S_OK);
  return Next();
}

std::vector<Update> Khx70Test::ControlUpdates() {
  Core().GetUIManager().WaitIdle();
  return control_->Updates();
}

std::vector<sim::AccessRecord> Khx70Test::TakeAccesses() {
  auto log = bus_.AccessLog(kAddress);
  bus_.ClearAccessLogs();
  return log;
}

std::u16string Khx70Test::SlaveValue(std::int32_t slot, std::int32_t index) {
  const auto value = bus_.Value(kAddress, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index));
  return value ? com::BytesToHex(*value) : u"";
}

bool Khx70Test::RequestUpload(const std::u16string& invokeId) {
  VARIANT_BOOL result = VARIANT_FALSE;
  EXPECT_EQ(dtm_->UploadRequest(invokeId, u"", &result), S_OK);
  return result != VARIANT_FALSE;
}

bool Khx70Test::RequestDownload(const std::u16string& invokeId) {
  VARIANT_BOOL result = VARIANT_FALSE;
  EXPECT_EQ(dtm_->DownloadRequest(invokeId, u"", &result), S_OK);
  return result != VARIANT_FALSE;
}

void Khx70Test::WaitFinished(const std::string& method, std::size_t count) {
  ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), method, count, DeviceAccessLock()))
      << method << " did not come, or DeviceAccessLock stays held";
}

std::vector<std::vector<std::u16string>> Khx70Test::Finished(const std::string& method) {
  return krn::test::CallArguments(FrameLog(), method);
}

std::vector<std::string> Khx70Test::OutcomeCalls(const std::string& finishedMethod) {
  return krn::test::OutcomeCalls(FrameLog(), finishedMethod);
}

}  // namespace khx70::test
