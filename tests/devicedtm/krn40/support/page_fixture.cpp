/*
 * Drives a KRN40 instance the way a control does and hands each page reply back to the test.
 * PageDtm joins one DTM to its own channel, frame and recording control, while PageTest plugs in
 * the simulated slave and owns the connected PageDtm. A command goes in through RequestRead or
 * RequestWrite, whose own reply string is ignored. The answer arrives as a note at the control,
 * and Next finds it by counting the notes already taken.
 */
#include "page_fixture.h"

#include "com/text.h"
#include "dtmbase/apartment.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/krn40_profile.h"
#include "support/device_dtm_helpers.h"
#include "xml/dom.h"

namespace krn40::pages::test {
namespace {

const char kModuleAnchor = 0;  // any address inside this program stands for the module

using krn::test::WaitUntil;

}  // namespace

std::vector<TagValue> ReplyElements(const std::u16string& document) {
  xml::Document parsed;
  EXPECT_TRUE(parsed.LoadXml(document)) << Narrow(document);
  EXPECT_EQ(parsed.DocumentElement().Name(), u"ViewData");
  std::vector<TagValue> elements;
  for (const xml::Node& element : parsed.DocumentElement().ChildElements()) {
    EXPECT_EQ(element.Name(), u"ControlData");
    const auto attributes = element.Attributes();
    EXPECT_EQ(attributes.size(), 4u) << Narrow(element.Xml());
    // The indexes below need four attributes. An element with another count has already failed the
    // test and is left out, so the result can be shorter than the document.
    if (attributes.size() != 4) continue;
    EXPECT_EQ(attributes[0].first, u"tag");
    EXPECT_EQ(attributes[1].first, u"value");
    EXPECT_EQ(attributes[2], (std::pair<std::u16string, std::u16string>{u"enabled", u"1"}));
    EXPECT_EQ(attributes[3], (std::pair<std::u16string, std::u16string>{u"modified", u"0"}));
    elements.push_back({attributes[0].second, attributes[1].second});
  }
  return elements;
}

std::u16string RequestDocument(const std::vector<std::u16string>& values) {
  return krn::test::RequestDocument(values, 20);
}

PageDtm::PageDtm(sim::CSimulatedBus& bus, std::uint8_t address, const std::u16string& systemTag)
    : channel_(sim::CSimulatedChannel::Create(bus)),
      frame_(new krn::test::RecordingFrame()),
      control_(new krn::test::RecordingControl("control")) {
  dtm_ = krn::test::CreateDeviceDtm<CDTMCore<CDTMCoreImpl>>(&kModuleAnchor);
  if (!dtm_) {
    ADD_FAILURE() << "KRN40DTM could not be created";
    return;
  }
  krn::test::StartNewDevice(*dtm_, systemTag, frame_.get(),
                            krn::test::DeviceTypeText(u"KRN40", u"2017-04-07"));
  Core().BusInformation().SetBusAddress(address);
  EXPECT_TRUE(control_->RegisterWith(*dtm_));
}

PageDtm::~PageDtm() {
  // The DTM goes first, while the channel and the frame whose log is passed still exist.
  krn::test::ReleaseDeviceDtm(dtm_, frame_->Log());
  channel_.reset();
}

void PageDtm::SetCommunication(bool waitConnected) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetCommunication(channel_.get(), &ok), S_OK);
  if (!waitConnected) return;
  ASSERT_TRUE(WaitUntil([&] { return Core().GetStateText() == u"Connected"; })) << "no device connection";
}

bool PageDtm::Read(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  std::u16string reply;
  return SUCCEEDED(dtm_->RequestRead(code, RequestDocument(attributes), &reply));
}

bool PageDtm::Write(const std::u16string& code, const std::vector<std::u16string>& attributes) {
  std::u16string reply;
  return SUCCEEDED(dtm_->RequestWrite(code, RequestDocument(attributes), &reply));
}

std::vector<Update> PageDtm::WaitForUpdates(std::size_t count) {
  // A timeout only records a failure, so the list returned can hold fewer than count notes.
  EXPECT_TRUE(control_->WaitForUpdates(count)) << "no reply";
  return control_->Updates();
}

PageTest::PageTest() : dtm_(nullptr) {
  bus_.Plug(kAddress, sim::Krn40Profile());
}

void PageTest::SetUp() {
  dtm_ = std::make_unique<PageDtm>(bus_, kAddress, u"KRN40_1");
  dtm_->SetCommunication();
  // Drops what connecting logged, so a test's first TakeAccesses starts with its own command.
  TakeAccesses();
}

// Takes one new note per command. With seen_ at 2 it waits for 3 notes, returns updates[2] and
// leaves seen_ at 3. When no note comes, seen_ stays as it is and code -1 is returned. A surplus
// note fails the test but is not skipped: the following call would return it.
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

std::vector<sim::AccessRecord> PageTest::TakeAccesses() {
  auto log = bus_.AccessLog(kAddress);
  bus_.ClearAccessLogs();
  return log;
}

std::u16string PageTest::SlaveValue(std::int32_t slot, std::int32_t index) {
  const auto value = bus_.Value(kAddress, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index));
  EXPECT_TRUE(value.has_value()) << "the KRN40-P profile lacks (" << slot << ", " << index << ")";
  return value ? com::BytesToHex(*value) : u"";
}

}  // namespace krn40::pages::test
