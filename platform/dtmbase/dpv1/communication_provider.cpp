/*
 * Links one DTM status object to the DP-V1 accesses that use its channel. The public methods
 * forward to a shared Impl, which asks the status for the channel on each lookup and holds the
 * attached accesses weakly. A mutex guards the status pointer and the list, and it is let go
 * before the DTM or an access is called.
 */
#include "dtmbase/dpv1/communication_provider.h"

#include <algorithm>

#include "com/errors.h"
#include "dtmbase/dpv1/dpv1_access_impl.h"
#include "dtmbase/dtm_status.h"

void CCommunicationProvider::Impl::SetStatus(IDTMStatus* status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

bool CCommunicationProvider::Impl::HasStatus() const {
  std::lock_guard lock(mutex_);
  return status_ != nullptr;
}

com::ComPtr<fdt::IFdtCommunication> CCommunicationProvider::Impl::Channel() const {
  IDTMStatus* status = nullptr;
  {
    std::lock_guard lock(mutex_);
    status = status_;
  }
  // Asked outside the lock: the DTM answers under locks of its own.
  return status ? status->GetCommunication() : nullptr;
}

void CCommunicationProvider::Impl::MoveState(std::initializer_list<DtmState> steps) const noexcept {
  IDTMStatus* status = nullptr;
  {
    std::lock_guard lock(mutex_);
    status = status_;
  }
  if (!status) return;
  try {
    // A step that raises ends the loop: if GoingOnline is refused that way, Online is not tried.
    for (const DtmState step : steps) status->SetState(step);
  } catch (...) {
    // The connection stands or is gone whatever the state machine makes of it.
  }
}

void CCommunicationProvider::Impl::Attach(const std::shared_ptr<CDPV1AccessSynchron::Impl>& access) {
  std::lock_guard lock(mutex_);
  // One pass drops dead entries and an earlier entry of the same access, so binding twice leaves
  // one entry.
  std::erase_if(accesses_, [&](const auto& known) { return known.expired() || known.lock() == access; });
  accesses_.push_back(access);
}

void CCommunicationProvider::Impl::Detach(const CDPV1AccessSynchron::Impl* access) {
  std::lock_guard lock(mutex_);
  std::erase_if(accesses_, [&](const auto& known) {
    const auto alive = known.lock();
    return !alive || alive.get() == access;
  });
}

std::vector<std::shared_ptr<CDPV1AccessSynchron::Impl>> CCommunicationProvider::Impl::Accesses() const {
  std::lock_guard lock(mutex_);
  // The caller gets strong references and works on them without the lock. Disconnect comes back
  // through MoveState, which takes the same mutex, so calling it under the lock would deadlock.
  std::vector<std::shared_ptr<CDPV1AccessSynchron::Impl>> alive;
  for (const auto& access : accesses_) {
    if (auto a = access.lock()) alive.push_back(std::move(a));
  }
  return alive;
}

CCommunicationProvider::CCommunicationProvider() : impl_(std::make_shared<Impl>()) {}

CCommunicationProvider::~CCommunicationProvider() = default;

void CCommunicationProvider::Initialize(IDTMStatus* status, void*) {
  if (!status) THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"poDTMStatus == NULL");
  impl_->SetStatus(status);
}

void CCommunicationProvider::Release() noexcept {
  // The status is cleared only after this loop, because each Disconnect still needs it to take the
  // DTM's state offline.
  for (const auto& access : impl_->Accesses()) access->Disconnect();
  impl_->SetStatus(nullptr);
}

void CCommunicationProvider::ReleaseWithoutWaiting() noexcept {
  for (const auto& access : impl_->Accesses()) access->Disconnect(false);
  impl_->SetStatus(nullptr);
}

bool CCommunicationProvider::IsInitialized() const {
  return impl_->HasStatus();
}

com::ComPtr<fdt::IFdtCommunication> CCommunicationProvider::GetCommunication() const {
  return impl_->Channel();
}
