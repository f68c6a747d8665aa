#include "core_fixture.h"

#include "com/text.h"
#include "dtmbase/apartment.h"
#include "dtmbase/persistence/device_type.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/krn40_profile.h"

namespace krn40::test {

namespace {
const char kModuleAnchor = 0;  // any address inside this program stands for the module
}  // namespace

std::u16string DeviceTypeText(const std::u16string& name) {
  CDeviceType deviceType;
  deviceType.LoadFromXML(
      u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:VersionInformation/>"
      u"</fdt:DtmDeviceType>");
  deviceType.SetVersionInfo(name, u"Korlen", u"1.00", u"2017-04-07");
  return deviceType.WriteToXML();
}

com::ComPtr<Dtm> CreateDtm() {
  void* out = nullptr;
  if (FAILED(Dtm::Create(&kModuleAnchor, fdt::IDtm::kIid, &out)) || !out) return {};
  return com::ComPtr<Dtm>::Attach(static_cast<Dtm*>(static_cast<fdt::IDtm*>(out)));
}

com::ComPtr<Dtm> CreateNewDtm(fdt::IFdtContainer* frame, const std::u16string& systemTag) {
  com::ComPtr<Dtm> dtm = CreateDtm();
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (!dtm || dtm->InitNew() != S_OK || dtm->Environment(systemTag, frame, &ok) != S_OK || !ok) return {};
  if (dtm->InitNew(DeviceTypeText(), &ok) != S_OK || !ok || dtm->Config(u"", &ok) != S_OK || !ok) return {};
  return dtm;
}

std::u16string RequestDocument(const std::vector<std::u16string>& values, std::size_t count) {
  std::u16string attributes;
  for (std::size_t k = 1; k <= count; ++k)
    attributes += u" Attribute" + com::FormatDecimal(static_cast<std::int64_t>(k)) + u"='" +
                  (k <= values.size() ? values[k - 1] : u"None") + u"'";
  return u"<ViewData><ControlData" + attributes + u" /></ViewData>";
}

CoreTest::CoreTest() {
  bus_.Plug(kAddress, sim::Krn40Profile());
  channel_ = sim::CSimulatedChannel::Create(bus_);
  frame_ = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  dtm_ = CreateNewDtm(frame_.get());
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
