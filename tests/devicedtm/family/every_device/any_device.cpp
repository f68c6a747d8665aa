/*
 * Drives one device DTM through its life as a frame would: create, configure, connect, transfer,
 * save and release. The constructor plugs the simulated device and brings the DTM up to its
 * configuration; a test then calls Connect or ConnectWithoutDevice before online work, and the
 * destructor releases everything. Notices arrive asynchronously in the frame's log and the
 * control's updates, so the helpers wait for them by count or until the queue is idle.
 */
#include "every_device/any_device.h"

#include "com/stream.h"
#include "com/text.h"
#include "dtmbase/apartment.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"
#include "simulator/bus/simulated_slave.h"
#include "support/device_dtm_helpers.h"

namespace family::test {

using krn::test::WaitUntil;

std::u16string DataSetShown(const std::u16string& reply) {
  xml::Document document;
  // A reply that is not XML is returned as it came, so a failed comparison shows the actual text.
  if (!document.LoadXml(reply) || !document.DocumentElement()) return reply;
  for (const char16_t* name : {kDataSetSequenceAttribute, u"requestId"})
    document.DocumentElement().RemoveAttribute(name);
  return document.Xml();
}

// An unreadable reply and a missing attribute both give an empty text, so callers cannot tell them
// apart.
std::u16string RootAttribute(const std::u16string& reply, const std::u16string& name) {
  xml::Document document;
  if (!document.LoadXml(reply) || !document.DocumentElement()) return {};
  return document.DocumentElement().GetAttribute(name).value_or(u"");
}

EveryDevice::EveryDevice() {
  bus_.Plug(kAddress, GetParam().profile());
  channel_ = sim::CSimulatedChannel::Create(bus_);
  frame_ = com::ComPtr<krn::test::ProgressPlacingFrame>(new krn::test::ProgressPlacingFrame(bus_, kAddress));
  dtm_ = NewInstance(frame_.get(), kSystemTag);
  // Without a DTM there is no core to address and no services to register with, so control_ stays
  // null; NewInstance has already recorded the failure.
  if (!dtm_) return;
  Core().BusInformation().SetBusAddress(kAddress);
  control_ = com::ComPtr<krn::test::RecordingControl>(new krn::test::RecordingControl("control"));
  EXPECT_TRUE(control_->RegisterWith(*dtm_.services));
}

EveryDevice::~EveryDevice() {
  // The DTM goes first, while the channel, the frame and the bus it may still be using exist.
  Release(dtm_, FrameLog());
  channel_.reset();
}

// The calls follow the order a frame uses: fresh storage, then environment, then device type, then
// configuration. The device type is built from the instance's own identity, so it suits whichever
// device is under test.
AnyDtm EveryDevice::NewInstance(fdt::IFdtContainer* frame, const std::u16string& systemTag) {
  AnyDtm dtm = GetParam().create();
  if (!dtm) {
    ADD_FAILURE() << GetParam().name << " could not be created";
    return {};
  }
  const DeviceDtmIdentity& identity = dtm.core->Identity();
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dtm.persist->InitNew(), S_OK);
  EXPECT_EQ(dtm.dtm->Environment(systemTag, frame, &ok), S_OK);
  EXPECT_EQ(dtm.dtm->InitNew(krn::test::DeviceTypeText(std::u16string(identity.model),
                                                       std::u16string(identity.deviceDate)),
                             &ok),
            S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  EXPECT_EQ(dtm.dtm->Config(u"", &ok), S_OK);
  return dtm;
}

void EveryDevice::Release(AnyDtm& dtm, const krn::test::CallLog& frameLog) {
  if (!dtm) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (dtm.core->GetCommunication()) {
    // The log keeps earlier notices, so the wait is for one more than were there: with 1 already
    // logged it waits for the second. ReleaseCommunication may follow only after that notice.
    const std::size_t before = frameLog.Count("OnPreparedToReleaseCommunication");
    EXPECT_EQ(dtm.dtm->PrepareToReleaseCommunication(&ok), S_OK);
    EXPECT_TRUE(frameLog.WaitFor("OnPreparedToReleaseCommunication", before + 1));
    EXPECT_EQ(dtm.dtm->ReleaseCommunication(&ok), S_OK);
  }
  dtm.dtm->PrepareToRelease(&ok);
  PumpApartment();
  // Dropping the interface references comes last, after the apartment has been pumped.
  dtm = {};
}

void EveryDevice::Connect() {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_.dtm->SetCommunication(channel_.get(), &ok), S_OK);
  ASSERT_NE(ok, VARIANT_FALSE);
  // SetCommunication can return before the device connection stands, so the state text is polled.
  ASSERT_TRUE(WaitUntil([&] { return Core().GetStateText() == u"Connected"; })) << "no device connection";
  // Discards the accesses made while connecting, so that a test counts only its own.
  bus_.ClearAccessLogs();
}

void EveryDevice::ConnectWithoutDevice() {
  // The device must be gone before the channel is handed over, or the DTM could connect to it.
  ASSERT_TRUE(bus_.Unplug(kAddress));
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_.dtm->SetCommunication(channel_.get(), &ok), S_OK);
}

void EveryDevice::ReleaseCommunication() {
  const std::size_t before = FrameLog().Count("OnPreparedToReleaseCommunication");
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dtm_.dtm->PrepareToReleaseCommunication(&ok), S_OK);
  EXPECT_TRUE(FrameLog().WaitFor("OnPreparedToReleaseCommunication", before + 1));
  EXPECT_EQ(dtm_.dtm->ReleaseCommunication(&ok), S_OK);
}

// The count covers every end of that direction in the frame's log, not just this call's: a second
// upload in one test passes 2, otherwise the wait would be met by the first.
void EveryDevice::Run(bool upload, const std::u16string& invokeId, std::size_t count) {
  VARIANT_BOOL result = VARIANT_FALSE;
  ASSERT_EQ(upload ? dtm_.online->UploadRequest(invokeId, u"", &result)
                   : dtm_.online->DownloadRequest(invokeId, u"", &result),
            S_OK);
  ASSERT_NE(result, VARIANT_FALSE);
  ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), Finished(upload), count, GetParam().accessLock()));
}

// Only the call's result is returned and the direct reply text is dropped; what the control is
// sent is collected with Replies.
HRESULT EveryDevice::Read(const std::u16string& code, const std::vector<std::u16string>& values) {
  std::u16string reply;
  return dtm_.ui->RequestRead(code, krn::test::RequestDocument(values, Identity().readRequestValues), &reply);
}

HRESULT EveryDevice::Write(const std::u16string& code, const std::vector<std::u16string>& values) {
  std::u16string reply;
  return dtm_.ui->RequestWrite(code, krn::test::RequestDocument(values, Identity().writeRequestValues),
                               &reply);
}

std::vector<Update> EveryDevice::Replies() {
  // Updates reach the control on the user-interface manager's thread, so reading them before it is
  // idle could miss some.
  Core().GetUIManager().WaitIdle();
  std::vector<Update> replies;
  for (auto& update : control_->Updates())
    if (update.first != 1) replies.push_back(std::move(update));
  return replies;
}

std::vector<std::uint8_t> EveryDevice::Save(AnyDtm& dtm) {
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  // Passing true clears the modified flags, as a frame's project save does; Snapshot passes false
  // to leave them as they are.
  EXPECT_EQ(dtm.persist->Save(stream.get(), true), S_OK);
  return stream->bytes();
}

xml::Document EveryDevice::ExportWithOnly(const std::vector<std::size_t>& rows) {
  std::u16string exported;
  EXPECT_EQ(dtm_.parameters->GetParameters(u"", &exported), S_OK);
  xml::Document document;
  EXPECT_TRUE(document.LoadXml(exported));
  xml::Node variables = document.SelectSingleNode(u"//fdt:DtmVariables");
  for (const xml::Node& variable : document.SelectNodes(u"//fdt:DtmVariable")) {
    const std::u16string name = variable.GetAttribute(u"name").value_or(u"");
    bool kept = false;
    // Variables are matched by name, so an empty list of rows removes them all but keeps the
    // DtmVariables element itself.
    for (std::size_t row : rows) kept = kept || Table()[row].name == name;
    if (!kept) variables.RemoveChild(variable);
  }
  return document;
}

// The bytes are thrown away; the point is the cleared flags, which let a later Snapshot show what
// was modified since.
void EveryDevice::SaveProject() {
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  EXPECT_EQ(dtm_.persist->Save(stream.get(), true), S_OK);
}

// Takes the saved bytes, each variable's modified flag and the data-set state together, so that
// two snapshots can be compared around a transfer.
krn::test::DataSetSnapshot EveryDevice::Snapshot() {
  krn::test::DataSetSnapshot snapshot;
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  EXPECT_EQ(dtm_.persist->Save(stream.get(), false), S_OK);
  snapshot.stream = stream->bytes();
  for (const auto& variable : Core().Variables()) snapshot.modified.push_back(variable.IsDirty());
  snapshot.state = Core().GetPersistenceManager().GetDataSetState();
  return snapshot;
}

void EveryDevice::PlugDeviceWithout(std::size_t row) {
  // The row must have an address; a variable that exists only in the data set has none to leave
  // out.
  const Dpv1Address& missing = *Table()[row].address;
  const sim::DeviceProfile& profile = GetParam().profile();
  sim::CSimulatedSlave slave(profile.identNumber);
  for (const sim::ProfileRow& parameter : profile.rows)
    if (parameter.slot != missing.slot || parameter.index != missing.index)
      slave.SetParameter(parameter.slot, parameter.index, *com::HexToBytes(com::FromUtf8(parameter.initial)),
                         parameter.writable);
  bus_.Plug(kAddress, std::move(slave));
}

std::vector<std::u16string> EveryDevice::Logged(LogLevel level) {
  std::vector<std::u16string> entries;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if (entry.level == level) entries.push_back(entry.text + u" | " + entry.detail);
  return entries;
}

// Reads a new device made from the profile, not the one on the bus, so the result is the initial
// value even after a download. A parameter the profile lacks gives an empty text.
std::u16string EveryDevice::DeviceValue(std::size_t row) const {
  const sim::CSimulatedSlave device = sim::CSimulatedSlave::FromProfile(GetParam().profile());
  const Dpv1Address& address = *dtm_.core->Identity().dataSet()[row].address;
  return com::BytesToHex(device.Value(address.slot, address.index).value_or(com::Bytes{}));
}

}  // namespace family::test
