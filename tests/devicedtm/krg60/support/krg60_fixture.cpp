/*
 * Ties the shared device fixture to this device: its profile, bus address, device type text,
 * object factory and access lock. Page requests are packed into a request document and handed to
 * the instance, whose answers arrive later at the control, so tests read them through Replies or
 * WaitForReplies and not from the call. Device traffic and expected values are both given as hex
 * text, which lets tests compare them directly.
 */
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

Krg60Test::Krg60Test()
    : DeviceDtmTest(
          {kAddress, sim::Krg60Profile(), kSystemTag, DeviceTypeText(), CreateDtm, DeviceAccessLock}) {
  // The instance is null when its creation failed, and the address can be set only on an existing
  // one.
  if (dtm_) Core().BusInformation().SetBusAddress(kAddress);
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
  // Notes are delivered from a queue; without this wait, one already queued could be missed.
  Core().GetUIManager().WaitIdle();
  std::vector<Update> replies;
  for (auto& update : control_->Updates())
    if (update.first != 1) replies.push_back(std::move(update));
  return replies;
}

std::vector<Update> Krg60Test::WaitForReplies(std::size_t count) {
  // The list is fetched again after the wait and may hold more than count replies. A timeout
  // records a failure but does not end the test, so it may also hold fewer.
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

// Slot and index are narrowed to a byte, so both must lie between 0 and 255.
std::u16string DeviceValue(int slot, int index) {
  return com::FromUtf8(
      sim::Krg60InitialValue(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index)));
}

}  // namespace krg60::test
