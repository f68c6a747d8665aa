/*
 * Runs a KRN40DTM instance against a simulated bus, with a recording frame and control in place of
 * the real ones. PageDtm takes the instance through the frame's start-up and shutdown calls, while
 * PageTest plugs in a simulated KRN40-P, connects one PageDtm and turns each page command into the
 * single reply it causes. Requests leave as a ViewData document, and replies come back later
 * through the control, so a test sends, waits and then reads the bus log. The log is emptied
 * whenever it is taken, which ties the accesses found there to the commands sent since the last
 * time.
 */
#include "page_fixture.h"

#include <chrono>
#include <thread>

#include "com/text.h"
#include "dtmbase/apartment.h"
#include "dtmbase/persistence/device_type.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/krn40_profile.h"
#include "xml/dom.h"

namespace krn40::pages::test {
namespace {

const char kModuleAnchor = 0;  // any address inside this program stands for the module

// Loads a device type with an empty VersionInformation, sets the version texts and writes it back,
// so the text given to InitNew is in the form CDeviceType itself produces.
std::u16string DeviceTypeText() {
  CDeviceType deviceType;
  deviceType.LoadFromXML(
      u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:VersionInformation/>"
      u"</fdt:DtmDeviceType>");
  deviceType.SetVersionInfo(u"KRN40", u"Korlen", u"1.00", u"2017-04-07");
  return deviceType.WriteToXML();
}

// Polls about once a millisecond and tests the condition before the deadline, so a condition that
// already holds succeeds at once. The steady clock keeps the timeout unaffected by changes of the
// system time.
template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

// Checks the form of the reply strictly, including the order of the four attributes, and returns
// only tag and value in document order.
std::vector<TagValue> ReplyElements(const std::u16string& document) {
  xml::Document parsed;
  EXPECT_TRUE(parsed.LoadXml(document)) << Narrow(document);
  EXPECT_EQ(parsed.DocumentElement().Name(), u"ViewData");
  std::vector<TagValue> elements;
  for (const xml::Node& element : parsed.DocumentElement().ChildElements()) {
    EXPECT_EQ(element.Name(), u"ControlData");
    const auto attributes = element.Attributes();
    EXPECT_EQ(attributes.size(), 4u) << Narrow(element.Xml());
    // Indexing below needs four attributes. A malformed element is reported above and left out, so
    // the list comes back shorter.
    if (attributes.size() != 4) continue;
    EXPECT_EQ(attributes[0].first, u"tag");
    EXPECT_EQ(attributes[1].first, u"value");
    EXPECT_EQ(attributes[2], (std::pair<std::u16string, std::u16string>{u"enabled", u"1"}));
    EXPECT_EQ(attributes[3], (std::pair<std::u16string, std::u16string>{u"modified", u"0"}));
    elements.push_back({attributes[0].second, attributes[1].second});
  }
  return elements;
}

// Fills all 20 attributes: {"5"} gives Attribute1='5' and "None" for 2 to 20, and values past the
// twentieth are dropped. Texts go in unescaped, so they must not contain an apostrophe, an
// ampersand or a less-than sign.
std::u16string RequestDocument(const std::vector<std::u16string>& values) {
  std::u16string attributes;
  for (std::size_t k = 1; k <= 20; ++k)
    attributes += u" Attribute" + com::FormatDecimal(static_cast<std::int64_t>(k)) + u"='" +
                  (k <= values.size() ? values[k - 1] : u"None") + u"'";
  return u"<ViewData><ControlData" + attributes + u" /></ViewData>";
}

// If creation fails, dtm_ stays null and the destructor has nothing to shut down.
PageDtm::PageDtm(sim::CSimulatedBus& bus, std::uint8_t address, const std::u16string& systemTag)
    : channel_(sim::CSimulatedChannel::Create(bus)),
      frame_(new krn::test::RecordingFrame()),
      control_(new krn::test::RecordingControl("control")) {
  void* out = nullptr;
  if (FAILED(CDTMCore<CDTMCoreImpl>::Create(&kModuleAnchor, fdt::IDtm::kIid, &out)) || !out) {
    ADD_FAILURE() << "KRN40DTM could not be created";
    return;
  }
  // The void pointer holds an IDtm pointer, since that interface was asked for. It must be cast
  // back to IDtm first, so that the second cast can adjust the address to the whole object.
  dtm_ = com::ComPtr<CDTMCore<CDTMCoreImpl>>::Attach(
      static_cast<CDTMCore<CDTMCoreImpl>*>(static_cast<fdt::IDtm*>(out)));
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The frame's road for a new instance: a fresh data set, the environment, the device type, the
  // configuration; then the communication can be set.
  EXPECT_EQ(static_cast<fdt::IPersistStreamInit*>(dtm_.get())->InitNew(), S_OK);
  EXPECT_EQ(dtm_->Environment(systemTag, frame_.get(), &ok), S_OK);
  EXPECT_EQ(dtm_->InitNew(DeviceTypeText(), &ok), S_OK);
  EXPECT_EQ(dtm_->Config(u"", &ok), S_OK);
  // The address has to be in place before SetCommunication, which starts the connection to it.
  Core().BusInformation().SetBusAddress(address);
  EXPECT_TRUE(control_->RegisterWith(*dtm_));
}

// Shuts down in the reverse order of start-up: the communication is released only after the frame
// has been told that the instance is ready for it, and the instance goes before the channel it
// used.
PageDtm::~PageDtm() {
  if (!dtm_) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (Core().GetCommunication()) {
    dtm_->PrepareToReleaseCommunication(&ok);
    EXPECT_TRUE(frame_->Log().WaitFor("OnPreparedToReleaseCommunication"));
    dtm_->ReleaseCommunication(&ok);
  }
  dtm_->PrepareToRelease(&ok);
  PumpApartment();
  dtm_.reset();
  channel_.reset();
}

// The call returns before the device is connected, so the state text is polled. Pass false when no
// device answers, as the wait would otherwise end in a failure.
void PageDtm::SetCommunication(bool waitConnected) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetCommunication(channel_.get(), &ok), S_OK);
  if (!waitConnected) return;
  ASSERT_TRUE(WaitUntil([&] { return Core().GetStateText() == u"Connected"; })) << "no device connection";
}

// True means only that the request was accepted. The local reply text is dropped, because the
// page's answer arrives at the control and is fetched with WaitForUpdates.
bool PageDtm::Read(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  std::u16string reply;
  return SUCCEEDED(dtm_->RequestRead(code, RequestDocument(attributes), &reply));
}

bool PageDtm::Write(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  std::u16string reply;
  return SUCCEEDED(dtm_->RequestWrite(code, RequestDocument(attributes), &reply));
}

// On a timeout the failure is recorded and the updates so far are returned, so the list can be
// shorter than count.
std::vector<Update> PageDtm::WaitForUpdates(std::size_t count) {
  EXPECT_TRUE(control_->WaitForUpdates(count)) << "no reply";
  return control_->Updates();
}

// The device is plugged in before SetUp creates the instance, so the connection finds it.
PageTest::PageTest() : dtm_(nullptr) {
  bus_.Plug(kAddress, sim::Krn40Profile());
}

void PageTest::SetUp() {
  dtm_ = std::make_unique<PageDtm>(bus_, kAddress, u"KRN40_1");
  dtm_->SetCommunication();
  // Drops the accesses made while connecting, so the first test step starts with an empty log.
  TakeAccesses();
}

// Hands out replies one at a time: with seen_ at 2 it waits for a third, returns updates[2] and
// moves seen_ to 3. A missing reply gives code -1 instead of an index past the end.
Update PageTest::Next() {
  const auto updates = dtm_->WaitForUpdates(seen_ + 1);
  if (updates.size() <= seen_) return {-1, u"no reply"};
  EXPECT_EQ(updates.size(), seen_ + 1) << "more than one reply";
  return updates[seen_++];
}

Update PageTest::ReadCommand(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  EXPECT_TRUE(dtm_->Read(code, attributes));
  return Next();
}

Update PageTest::WriteCommand(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  EXPECT_TRUE(dtm_->Write(code, attributes));
  return Next();
}

// Take the log after the reply has arrived; a page still running could add accesses between the
// copy and the clearing.
std::vector<sim::AccessRecord> PageTest::TakeAccesses() {
  auto log = bus_.AccessLog(kAddress);
  bus_.ClearAccessLogs();
  return log;
}

// Gives the bytes as hex text, the form in which replies carry them, so both can be compared
// directly.
std::u16string PageTest::SlaveValue(std::int32_t slot, std::int32_t index) {
  const auto value = bus_.Value(kAddress, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index));
  EXPECT_TRUE(value.has_value()) << "the KRN40-P profile lacks (" << slot << ", " << index << ")";
  return value ? com::BytesToHex(*value) : u"";
}

}  // namespace krn40::pages::test
