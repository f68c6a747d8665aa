/*
 * Answers a DTM's control calls with success and writes them into a call log under the source name
 * "control:" plus its own name. The queries read that log back and filter by this source, so
 * several controls can share a log and still tell their notes apart. The mutex here guards only
 * the delivery delay, which a test may change while notes arrive.
 */
#include "support/recording_control.h"

#include <thread>

#include "com/text.h"
#include "devicedtm/family/request_codes.h"

namespace krn::test {

RecordingControl::RecordingControl(const std::string& name, bool offersUpdateUI, std::shared_ptr<CallLog> log)
    : source_("control:" + name), offersUpdateUI_(offersUpdateUI), log_(std::move(log)) {}

std::vector<std::pair<long, std::u16string>> RecordingControl::Updates() const {
  std::vector<std::pair<long, std::u16string>> updates;
  for (const auto& call : log_->CallsOf("UpdateUI"))
    if (call.source == source_)
      updates.emplace_back(static_cast<long>(com::ParseDecimalLenient(call.args.at(0))), call.args.at(1));
  return updates;
}

std::vector<std::u16string> RecordingControl::WrittenNotes() const {
  std::vector<std::u16string> notes;
  for (const auto& call : log_->CallsOf("DeviceWritten"))
    if (call.source == source_) notes.push_back(call.args.at(0));
  return notes;
}

// Counts this control's own notes but waits on the log's count for all sources: with 3 notes
// logged, 1 of them its own, it waits for a fourth. A note landing between the check and the wait
// would not end that wait, so each one is cut off after 20 ms and the loop looks again.
bool RecordingControl::WaitForUpdates(std::size_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Updates().size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    log_->WaitFor("UpdateUI", log_->Count("UpdateUI") + 1, std::chrono::milliseconds(20));
  }
  return true;
}

void RecordingControl::SetUpdateDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

bool RecordingControl::RegisterWith(IDTMBaseServices& services, const std::u16string& invokeId) {
  VARIANT_BOOL registered = VARIANT_FALSE;
  const HRESULT hr = services.RegisterActiveXControl(com::FromUtf8(source_), invokeId, this, 0, &registered);
  const bool ok = SUCCEEDED(hr) && registered != VARIANT_FALSE;
  log_->Add(RecordedCall{source_, "Registered", {invokeId, ok ? u"1" : u"0"}});
  return ok;
}

HRESULT RecordingControl::QueryInterface(const IID& iid, void** out) {
  // A control made without the interface still implements it, but a caller that asks is refused
  // and gets a null pointer.
  if (iid == IUpdateUI::kIid && !offersUpdateUI_) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  return Object::QueryInterface(iid, out);
}

HRESULT RecordingControl::Init(const std::u16string& invokeId, fdt::IDtm*, VARIANT_BOOL* result) {
  if (result) *result = VARIANT_TRUE;
  log_->Add(RecordedCall{source_, "Init", {invokeId}});
  return S_OK;
}

HRESULT RecordingControl::PrepareToRelease(VARIANT_BOOL* result) {
  if (result) *result = VARIANT_TRUE;
  log_->Add(RecordedCall{source_, "PrepareToRelease", {}});
  return S_OK;
}

HRESULT RecordingControl::UpdateUI(long code, const std::u16string& text) {
  std::chrono::milliseconds delay;
  {
    std::lock_guard lock(mutex_);
    delay = delay_;
  }
  // Slept on a copy with the lock released, so SetUpdateDelay need not wait for a delivery; the
  // note is logged only once the delay is over.
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  if (code == family::kDeviceWrittenReplyCode)
    log_->Add(RecordedCall{source_, "DeviceWritten", {text}});
  else
    log_->Add(RecordedCall{source_, "UpdateUI", {com::FormatDecimal(code), text}});
  return S_OK;
}

}  // namespace krn::test
