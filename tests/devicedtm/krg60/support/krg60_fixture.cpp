#include "krg60_fixture.h"

#include "com/text.h"
#include "devicedtm/krg60/device_access_lock.h"
#include "dtmbase/apartment.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/krg60_profile.h"

namespace krg60::test {

namespace {
const char kModuleAnchor = 0;  // any address inside this program stands for the module
}  // namespace

std::u16string DeviceTypeText(const std::u16string& name) {
  return krn::test::DeviceTypeText(name, u"2020-11-18");
}

com::ComPtr<Dtm> CreateDtm() {
  return krn::test::CreateDeviceDtm<Dtm>(&kModuleAnchor);
}

std::u16string RequestDocument(const std::vector<std::u16string>& values, std::size_t count) {
  return krn::test::RequestDocument(values, count);
}

void PrintTo(const Access& access, std::ostream* out) {
  *out << "(" << access.slot << "," << access.index << (access.written.empty() ? "" : " <- ")
       << Narrow(access.written) << ")";
}

Krg60Test::Krg60Test() {
  bus_.Plug(kAddress, sim::Krg60Profile());
  channel_ = sim::CSimulatedChannel::Create(bus_);
  frame_ = com::ComPtr<ProgressPlacingFrame>(new ProgressPlacingFrame(bus_, kAddress));
  dtm_ = CreateDtm();
  if (!dtm_) {
    ADD_FAILURE() << "KRG60PDTM could not be created";
    return;
  }
  krn::test::StartNewDevice(*dtm_, kSystemTag, frame_.get(), DeviceTypeText());
  Core().BusInformation().SetBusAddress(kAddress);
  control_ = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl("control"));
  EXPECT_TRUE(control_->RegisterWith(*dtm_));
}

Krg60Test::~Krg60Test() {
  krn::test::ReleaseDeviceDtm(dtm_, FrameLog());
  channel_.reset();
}

void Krg60Test::Connect(bool waitConnected) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetCommunication(channel_.get(), &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  if (!waitConnected) return;
  ASSERT_TRUE(WaitUntil([&] { return Core().GetStateText() == u"Connected"; })) << "no device connection";
  bus_.ClearAccessLogs();
}

void Krg60Test::ReleaseCommunication() {
  krn::test::ReleaseCommunication(*dtm_, FrameLog());
}

HRESULT Krg60Test::Read(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  std::u16string reply;
  return dtm_->RequestRead(code, RequestDocument(attributes), &reply);
}

HRESULT Krg60Test::Write(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  std::u16string reply;
  return dtm_->RequestWrite(code, RequestDocument(attributes), &reply);
}

std::vector<Update> Krg60Test::Replies() {
  Core().GetUIManager().WaitIdle();
  std::vector<Update> replies;
  for (auto& update : control_->Updates())
    if (update.first != 1) replies.push_back(std::move(update));
  return replies;
}

std::vector<Update> Krg60Test::WaitForReplies(std::size_t count) {
  EXPECT_TRUE(WaitUntil([&] { return Replies().size() >= count; })) << "fewer than " << count << " replies";
  return Replies();
}

std::vector<Access> Krg60Test::Accesses() const {
  std::vector<Access> accesses;
  for (const sim::AccessRecord& record : bus_.AccessLog(kAddress))
    accesses.push_back({record.slot, record.index,
                        record.kind == sim::AccessKind::Write ? com::BytesToHex(record.bytes) : u""});
  return accesses;
}

bool Krg60Test::RequestUpload(const std::u16string& invokeId) {
  VARIANT_BOOL result = VARIANT_FALSE;
  EXPECT_EQ(dtm_->UploadRequest(invokeId, u"", &result), S_OK);
  return result != VARIANT_FALSE;
}

bool Krg60Test::RequestDownload(const std::u16string& invokeId) {
  VARIANT_BOOL result = VARIANT_FALSE;
  EXPECT_EQ(dtm_->DownloadRequest(invokeId, u"", &result), S_OK);
  return result != VARIANT_FALSE;
}

void Krg60Test::WaitFinished(const std::string& method, std::size_t count) {
  ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), method, count, DeviceAccessLock()))
      << method << " did not come, or DeviceAccessLock stays held";
}

std::vector<std::vector<std::u16string>> Krg60Test::Finished(const std::string& method) {
  return krn::test::CallArguments(FrameLog(), method);
}

std::vector<std::string> Krg60Test::OutcomeCalls(const std::string& finishedMethod) {
  return krn::test::OutcomeCalls(FrameLog(), finishedMethod);
}

std::u16string DeviceValue(int slot, int index) {
  return com::FromUtf8(
      sim::Krg60InitialValue(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index)));
}

}  // namespace krg60::test
