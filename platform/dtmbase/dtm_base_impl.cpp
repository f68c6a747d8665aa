/*
 * Connects one DTM instance to its frame, its user-interface controls and its core: notifications
 * go out to the frame, status notes to the controls, and what the persistence manager asks of its
 * host on to the owner. A frame call first copies the interface pointer under mutex_, releases the
 * lock and then runs through CallFrame, which turns an exception or a failing HRESULT into a log
 * entry and false. mutex_ is not recursive and the frame may call in again, so the frame's methods
 * are called with it released. Until SetEnvironment stores a frame, notifications do nothing and
 * data-set lock requests answer false.
 */
#include "dtmbase/dtm_base_impl.h"

#include "dtmbase/dtm_base.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/data_set_state.h"

namespace {

// Shared by the three status notes; the attribute in the text tells the controls which value
// changed.
constexpr long kStatusNoteCode = 1;

// VARIANT_TRUE is -1, so a plain conversion of true, which gives 1, would not match it.
VARIANT_BOOL ToVariantBool(bool value) {
  return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// The value goes between the quotes unescaped, so it must hold no quote or markup character. For
// modifiedInDevice and 1 the attribute reads modifiedInDevice='1'.
std::u16string StatusNote(const char16_t* attribute, const std::u16string& value) {
  return u"<DTMInfo " + std::u16string(attribute) + u"='" + value + u"' />";
}

}  // namespace

// persistence_ is declared last, so the mutex, the flags and the other managers already exist when
// it receives this object as its host.
CDTMBaseImpl::CDTMBaseImpl(CDTMBase& owner)
    : owner_(owner), functions_(owner), persistence_(static_cast<IPersistenceHost&>(*this)) {}

// Runs before any member is destroyed, so the user-interface thread cannot outlive the managers.
// After Terminate this is a second Stop.
CDTMBaseImpl::~CDTMBaseImpl() {
  ui_.Stop();
}

void CDTMBaseImpl::Terminate() {
  ui_.Stop();
}

void CDTMBaseImpl::SetEnvironment(const std::u16string& systemTag,
                                  com::ComPtr<fdt::IFdtContainer> container) {
  // The lookups call into the frame: done before the lock is taken.
  com::ComPtr<fdt::IDtmEvents> events = container.As<fdt::IDtmEvents>();
  com::ComPtr<fdt::IFdtDialog> dialog = container.As<fdt::IFdtDialog>();
  std::lock_guard lock(mutex_);
  systemTag_ = systemTag;
  container_ = std::move(container);
  events_ = std::move(events);
  dialog_ = std::move(dialog);
}

std::u16string CDTMBaseImpl::GetSystemTag() const {
  std::lock_guard lock(mutex_);
  return systemTag_;
}

// The returned pointer holds its own reference, so the container stays alive for the caller even
// if SetEnvironment replaces it meanwhile.
com::ComPtr<fdt::IFdtContainer> CDTMBaseImpl::GetContainer() const {
  std::lock_guard lock(mutex_);
  return container_;
}

com::ComPtr<fdt::IDtmEvents> CDTMBaseImpl::GetEvents() const {
  std::lock_guard lock(mutex_);
  return events_;
}

com::ComPtr<fdt::IFdtDialog> CDTMBaseImpl::GetDialog() const {
  std::lock_guard lock(mutex_);
  return dialog_;
}

void CDTMBaseImpl::SetCommunication(com::ComPtr<fdt::IFdtCommunication> channel) {
  std::lock_guard lock(mutex_);
  channel_ = std::move(channel);
}

com::ComPtr<fdt::IFdtCommunication> CDTMBaseImpl::GetCommunication() const {
  std::lock_guard lock(mutex_);
  return channel_;
}

std::u16string CDTMBaseImpl::GetLanguage() const {
  std::lock_guard lock(mutex_);
  return language_;
}

void CDTMBaseImpl::SetLanguage(const std::u16string& language) {
  std::lock_guard lock(mutex_);
  language_ = language;
}

void CDTMBaseImpl::Log(int level, const std::u16string& text) {
  CLogger::Instance().Log(static_cast<LogLevel>(level), SafeTag(&owner_), KRN_HERE, text);
}

// True means only that the call went through, and S_FALSE counts as that too; whether the frame
// agreed is in the call's own out value. A null `failure` keeps a failed call out of the log.
template <class Call>
bool CDTMBaseImpl::CallFrame(const char16_t* failure, Call&& call) {
  HRESULT hr = E_FAIL;
  try {
    hr = call();
  } catch (...) {
    hr = E_FAIL;
  }
  if (FAILED(hr) && failure) Log(LOG_LEVEL_ERROR, failure);
  return SUCCEEDED(hr);
}

// The tag is read inside the call, which takes mutex_ again; that works because GetEvents has
// already released it.
void CDTMBaseImpl::SignalFunctionChanged() {
  if (auto events = GetEvents())
    CallFrame(u"OnFunctionChanged failed!", [&] { return events->OnFunctionChanged(GetSystemTag()); });
}

void CDTMBaseImpl::SignalPreparedToReleaseCommunication() {
  if (auto events = GetEvents())
    CallFrame(u"OnPreparedToReleaseCommunication failed!",
              [&] { return events->OnPreparedToReleaseCommunication(GetSystemTag()); });
}

void CDTMBaseImpl::SignalPreparedToRelease() {
  if (auto events = GetEvents())
    CallFrame(u"OnPreparedToRelease failed!", [&] { return events->OnPreparedToRelease(GetSystemTag()); });
}

void CDTMBaseImpl::SignalProgress(const std::u16string& title, short percent, bool show) {
  if (auto events = GetEvents())
    CallFrame(u"OnProgress failed!",
              [&] { return events->OnProgress(GetSystemTag(), title, percent, ToVariantBool(show)); });
}

// If the frame cannot take the message, the log records the failed delivery, not `text`.
void CDTMBaseImpl::SignalError(const std::u16string& text) {
  if (auto events = GetEvents())
    CallFrame(u"OnErrorMessage failed!", [&] { return events->OnErrorMessage(GetSystemTag(), text); });
}

// Both status values are settled before the frame is told, since it may save as soon as it hears.
// With success false they stay as they are, but the frame still gets its notice, with
// VARIANT_FALSE.
void CDTMBaseImpl::SignalUploadFinished(const std::u16string& invokeId, bool success) {
  if (success) {
    SetIsModifiedInDevice(false);
    SetDataSetState(kDataSetAllDataLoaded);
  }
  TellUploadFinished(invokeId, success);
}

void CDTMBaseImpl::SignalDownloadFinished(const std::u16string& invokeId, bool success) {
  if (success) {
    SetIsModifiedInDevice(false);
    SetDataSetState(kDataSetAllDataLoaded);
  }
  TellDownloadFinished(invokeId, success);
}

void CDTMBaseImpl::TellUploadFinished(const std::u16string& invokeId, bool success) {
  if (auto events = GetEvents())
    CallFrame(u"OnUploadFinished failed!",
              [&] { return events->OnUploadFinished(invokeId, ToVariantBool(success)); });
}

void CDTMBaseImpl::TellDownloadFinished(const std::u16string& invokeId, bool success) {
  if (auto events = GetEvents())
    CallFrame(u"OnDownloadFinished failed!",
              [&] { return events->OnDownloadFinished(invokeId, ToVariantBool(success)); });
}

void CDTMBaseImpl::SignalFunctionFinished(const std::u16string& invokeId, bool success) {
  if (auto events = GetEvents())
    CallFrame(u"OnInvokedFunctionFinished failed!",
              [&] { return events->OnInvokedFunctionFinished(invokeId, ToVariantBool(success)); });
}

// Logs one error at most: CallFrame reports a failed call, and only a call that succeeded is
// checked for a refusal. The caller learns of neither.
void CDTMBaseImpl::SignalSaveRequest() {
  auto container = GetContainer();
  if (!container) return;
  VARIANT_BOOL accepted = VARIANT_FALSE;
  if (CallFrame(u"SaveRequest failed!", [&] { return container->SaveRequest(GetSystemTag(), &accepted); }) &&
      accepted == VARIANT_FALSE)
    Log(LOG_LEVEL_ERROR, u"SaveRequest was not accepted!");
}

void CDTMBaseImpl::SignalParameterChanged() {
  if (auto events = GetEvents())
    CallFrame(u"OnParameterChanged failed!", [&] { return events->OnParameterChanged(GetSystemTag(), {}); });
}

// Needs both a successful call and a grant: S_OK with granted still VARIANT_FALSE answers false,
// and that refusal is not logged.
bool CDTMBaseImpl::LockDataSet() {
  auto container = GetContainer();
  if (!container) return false;
  VARIANT_BOOL granted = VARIANT_FALSE;
  return CallFrame(u"LockDataSet failed!",
                   [&] { return container->LockDataSet(GetSystemTag(), &granted); }) &&
         granted != VARIANT_FALSE;
}

bool CDTMBaseImpl::UnlockDataSet() {
  auto container = GetContainer();
  if (!container) return false;
  VARIANT_BOOL released = VARIANT_FALSE;
  return CallFrame(u"UnlockDataSet failed!",
                   [&] { return container->UnlockDataSet(GetSystemTag(), &released); }) &&
         released != VARIANT_FALSE;
}

// Sends no note itself; the note to the controls goes out from OnDataSetStateChanged.
void CDTMBaseImpl::SetDataSetState(std::uint32_t state) {
  persistence_.SetDataSetState(state);
}

void CDTMBaseImpl::SetIsModifiedInDevice(bool modified) {
  persistence_.SetIsModifiedInDevice(modified);
}

// Compare and store are one step under the lock, so two threads setting true together send one
// note. The controls are notified after the lock is released.
void CDTMBaseImpl::SetIsCommunicating(bool communicating) {
  {
    std::lock_guard lock(mutex_);
    if (communicating_ == communicating) return;
    communicating_ = communicating;
  }
  ui_.NotifyAll(kStatusNoteCode, StatusNote(u"isCommunicating", communicating ? u"1" : u"0"));
}

bool CDTMBaseImpl::IsCommunicating() const {
  std::lock_guard lock(mutex_);
  return communicating_;
}

// A set, not a count: registering 1 twice and removing it once leaves it unregistered, and
// removing an absent number does nothing.
void CDTMBaseImpl::RegisterLibraryNotification(int notification, bool on) {
  std::lock_guard lock(mutex_);
  if (on)
    libraryNotifications_.insert(notification);
  else
    libraryNotifications_.erase(notification);
}

bool CDTMBaseImpl::IsLibraryNotificationRegistered(int notification) const {
  std::lock_guard lock(mutex_);
  return libraryNotifications_.contains(notification);
}

DtmState CDTMBaseImpl::GetDtmState() {
  return owner_.GetState();
}

// Unlike the frame calls, the core's hooks run without CallFrame, so an exception from one passes
// through to the caller.
bool CDTMBaseImpl::VerifyDeviceType(CDeviceType& deviceType) {
  return owner_.Callback_VerifyDeviceType(deviceType);
}

void CDTMBaseImpl::InitNew(CDeviceType& deviceType) {
  owner_.Callback_InitNew(deviceType);
}

void CDTMBaseImpl::OnStateNotification(int code) {
  owner_.Callback_OnStateNotification(code);
}

void CDTMBaseImpl::OnDataSetStateChanged(std::uint32_t state) {
  ui_.NotifyAll(kStatusNoteCode, StatusNote(u"dataSetState", DataSetStateWord(state)));
}

void CDTMBaseImpl::OnModifiedInDeviceChanged(bool modified) {
  ui_.NotifyAll(kStatusNoteCode, StatusNote(u"modifiedInDevice", modified ? u"1" : u"0"));
}

// True only for the moment of asking; code that then uses the container must still fetch it and
// test it for null, as SignalSaveRequest does.
bool CDTMBaseImpl::HasContainer() {
  return GetContainer() != nullptr;
}

void CDTMBaseImpl::LogError(const std::u16string& text) {
  Log(LOG_LEVEL_ERROR, text);
}

void CDTMBaseImpl::LogWarning(const std::u16string& text) {
  Log(LOG_LEVEL_WARNING, text);
}
