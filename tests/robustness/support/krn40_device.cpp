/*
 * Takes a KRN40DTM through a frame's calls and back. The constructor either makes a new device
 * ready or stops after creation, in which case Configure must follow the load. Setup failures
 * throw, while Connect and ReleaseCommunication report theirs as false. The destructor releases
 * the communication before the DTM itself.
 */
#include "robustness/support/krn40_device.h"

#include <stdexcept>
#include <thread>

#include "devicedtm/krn40/data_set.h"
#include "devicedtm/krn40/support/krn40_instance.h"
#include "dtmbase/apartment.h"

namespace krn::robustness {

namespace {
[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(what);
}
}  // namespace

Krn40Instance::Krn40Instance(bool initNew, std::u16string systemTag, com::ComPtr<fdt::IFdtContainer> frame)
    : systemTag_(std::move(systemTag)), frame_(std::move(frame)) {
  if (!frame_) {
    recording_ = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
    // Both pointers share one object. With a frame from the caller recording_ stays null, and
    // ReleaseCommunication then has no notice to wait for.
    frame_ = com::ComPtr<fdt::IFdtContainer>(recording_.get());
  }
  dtm_ = krn40::test::CreateDtm();
  if (!dtm_) Fail("KRN40DTM not created");
  if (!initNew) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The chain stops at the first step that fails, so no later call runs on a half-configured DTM.
  if (static_cast<fdt::IPersistStreamInit&>(*dtm_).InitNew() != S_OK ||
      dtm_->Environment(systemTag_, frame_.get(), &ok) != S_OK || !ok ||
      dtm_->InitNew(krn40::test::DeviceTypeText(), &ok) != S_OK || !ok || dtm_->Config(u"", &ok) != S_OK ||
      !ok)
    Fail("a new KRN40DTM instance could not be set up");
}

void Krn40Instance::Configure() {
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (dtm_->Environment(systemTag_, frame_.get(), &ok) != S_OK || !ok || dtm_->Config(u"", &ok) != S_OK ||
      !ok)
    Fail("a loaded KRN40DTM instance could not be configured");
}

bool Krn40Instance::Connect(fdt::IFdtCommunication& channel, std::uint8_t busAddress,
                            std::chrono::milliseconds timeout) {
  Core().BusInformation().SetBusAddress(busAddress);
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (dtm_->SetCommunication(&channel, &ok) != S_OK || !ok) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The deadline runs on the steady clock, not on the process clock, so the timeout still expires
  // when a test keeps that clock standing.
  while (Core().GetStateText() != u"Connected") {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool Krn40Instance::ReleaseCommunication(std::chrono::milliseconds timeout) {
  // Counts the notices already logged so that an earlier release cannot satisfy this wait: with
  // one in the log, the wait is for the second.
  const std::size_t before = recording_ ? recording_->Log().Count("OnPreparedToReleaseCommunication") : 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm_->PrepareToReleaseCommunication(&ok);
  // Without the recording frame the release is waited for by the shutdown's own end.
  const bool prepared =
      !recording_ || recording_->Log().WaitFor("OnPreparedToReleaseCommunication", before + 1, timeout);
  // Made even when the notice did not come in time; only the result tells the caller.
  dtm_->ReleaseCommunication(&ok);
  return prepared;
}

Krn40Instance::~Krn40Instance() {
  if (Core().GetCommunication()) ReleaseCommunication();
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm_->PrepareToRelease(&ok);
  // Runs the release that PrepareToRelease posted while dtm_ still holds its reference; the second
  // pump runs what is posted once that is dropped.
  PumpApartment();
  dtm_.reset();
  PumpApartment();
}

std::vector<std::u16string> Krn40Instance::Values() {
  std::vector<std::u16string> values;
  for (std::size_t row = 0; row < krn40::DataSetTable().size(); ++row)
    values.push_back(Core().DataSetVariable(row).GetValue());
  values.push_back(Core().Callback_GetTag());
  values.push_back(Core().BusInformation().GetBusAddressText());
  return values;
}

}  // namespace krn::robustness
