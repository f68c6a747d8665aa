/*
 * Forwards device calls to the DP-V1 access given in Bind, which has to come first. The access is
 * held weakly, so binding does not keep it alive; the mutex covers only the lookup, so a slow
 * exchange does not hold up Bind.
 */
#include "dtmbase/dpv1/profibus_pa_utilities.h"

#include "com/errors.h"
#include "dtmbase/dpv1/dpv1_access_impl.h"

void CProfibusPAUtilities::Bind(CDPV1AccessSynchron& access) {
  std::lock_guard lock(mutex_);
  access_ = access.impl_;
}

std::shared_ptr<CDPV1AccessSynchron::Impl> CProfibusPAUtilities::Access() const {
  std::shared_ptr<CDPV1AccessSynchron::Impl> access;
  {
    std::lock_guard lock(mutex_);
    access = access_.lock();
  }
  if (!access)
    THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"CProfibusPAUtilities is not bound to a DP-V1 access");
  return access;
}

bool CProfibusPAUtilities::IsConnected() const noexcept {
  std::shared_ptr<CDPV1AccessSynchron::Impl> access;
  {
    std::lock_guard lock(mutex_);
    access = access_.lock();
  }
  return access && access->IsConnected();
}

void CProfibusPAUtilities::OpenDeviceConnection(std::uint8_t busAddress, std::uint8_t api,
                                                const std::u16string& tag) {
  // The temporary shared_ptr lives to the end of the statement, so the access outlasts the call
  // even if its owner lets go meanwhile.
  Access()->Connect(busAddress, api, tag);
}

std::u16string CProfibusPAUtilities::ReadFromDevice(std::uint8_t slot, std::uint8_t index) {
  return Access()->Read(slot, index);
}

void CProfibusPAUtilities::WriteToDevice(std::uint8_t slot, std::uint8_t index, const std::u16string& value) {
  Access()->Write(slot, index, value);
}
