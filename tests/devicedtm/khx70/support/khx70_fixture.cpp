/*
 * Drives one DTM instance through page commands and pairs each command with the single note it
 * should produce at the control. Connect takes the control's note count as the starting mark in
 * seen_, and Next waits for one note beyond that mark and moves it on. A test that calls Read or
 * Write directly leaves its reply uncounted, so a ReadCommand or WriteCommand after it would see a
 * surplus note.
 */
#include "khx70_fixture.h"

#include "com/text.h"
#include "devicedtm/khx70/device_access_lock.h"
#include "dtmbase/apartment.h"
#include "dtmbase/ui_manager.h"
#include "simulator/profiles/khx70_profile.h"

namespace khx70::test {
namespace {

const char kModuleAnchor = 0;  // any address inside this program stands for the module

}  // namespace

com::ComPtr<Dtm> CreateDtm() {
  return krn::test::CreateDeviceDtm<Dtm>(&kModuleAnchor);
}

Khx70Test::Khx70Test()
    : DeviceDtmTest(
          {kAddress, sim::Khx70Profile(), u"KHX70_1", DeviceTypeText(), CreateDtm, DeviceAccessLock}) {}

void Khx70Test::Connect(bool waitConnected) {
  Core().BusInformation().SetBusAddress(kAddress);
  DeviceDtmTest::Connect(waitConnected);
  // A fatal assertion in the base Connect ends only that function, so it is tested here. On either
  // early return the mark and the access logs stay as they were.
  if (!waitConnected || HasFatalFailure()) return;
  Core().GetUIManager().WaitIdle();
  seen_ = control_->Updates().size();
  bus_.ClearAccessLogs();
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
  // Without this guard a timeout would hand back an old note, or call back() on an empty list.
  if (updates.size() <= seen_) return {-1, u"no reply"};
  EXPECT_EQ(updates.size(), seen_ + 1) << "more than one reply";
  // Moves past surplus notes too: with the mark at 3 and 5 notes present the check above fails,
  // but the next command starts from 5.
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

}  // namespace khx70::test
