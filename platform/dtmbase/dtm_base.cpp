/*
 * Carries a DTM through its life for the frame: each frame call passes a check against the current
 * state, runs a hook of the concrete DTM, moves the state and reports the outcome. The managers
 * for persistence, functions and user interface live in one base part, which is created in
 * Initialize, put out of reach on release and destroyed with the object. State changes are queued
 * in order and told to observers outside the locks. Most refusals come back as a successful call
 * with a false result, while raised errors become failure codes.
 */
#include "dtmbase/dtm_base.h"

#include <algorithm>

#include "com/errors.h"
#include "com/registry.h"
#include "com/text.h"
#include "dtmbase/documents/information_document.h"
#include "dtmbase/dtm_base_impl.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/language_support.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/device_type.h"
#include "dtmbase/persistence/persistence_manager.h"

namespace {

constexpr const char16_t* kDefaultLanguage = u"1033";

void SetResult(VARIANT_BOOL* result, bool value) {
  if (result) *result = value ? VARIANT_TRUE : VARIANT_FALSE;
}

// The steps a core may take without force: the online road and its way back.
bool IsOnlineStep(DtmState from, DtmState to) {
  using S = DtmState;
  struct Step {
    S from, to;
  };
  static constexpr Step kSteps[] = {
      {S::CommunicationSet, S::GoingOnline},  {S::GoingOnline, S::Online},
      {S::GoingOnline, S::CommunicationSet},  {S::Online, S::GoingOffline},
      {S::GoingOffline, S::CommunicationSet},
  };
  // Both ends have to match. From CommunicationSet to Online the first row fits the start but
  // leads to GoingOnline, no other row starts there, and so the step is refused.
  for (const Step& step : kSteps)
    if (step.from == from && step.to == to) return true;
  return false;
}

}  // namespace

CDTMBase::CDTMBase() = default;

CDTMBase::~CDTMBase() {
  // Does nothing when the asynchronous release already ran, because the base part has then moved
  // to terminated_.
  TerminateBasePart();
  // Destroyed here, while every member it may reach still exists.
  std::shared_ptr<CDTMBaseImpl> last;
  {
    std::lock_guard lock(implMutex_);
    last.swap(terminated_);
  }
}

bool CDTMBase::Initialize(const void* module, com::IUnknown* controllingUnknown) {
  (void)module;  // the logger and the language support are statics of the module that runs this code
  try {
    // The object holds on to its own controlling unknown until AsynchronousReleaseDTM lets it go.
    // A failed start must drop it here too, or the object would keep itself alive.
    self_ = com::ComPtr<com::IUnknown>(controllingUnknown);
    apartment_ = CApartment::Current();
    Callback_GetLoggerConfiguration();
    auto impl = std::make_shared<CDTMBaseImpl>(*this);
    std::lock_guard lock(implMutex_);
    impl_ = std::move(impl);
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
    self_.reset();
    return false;
  }
  // A second try block, because a language that cannot be set is only logged: the DTM still
  // starts, and Initialize returns true once the base part exists.
  try {
    std::u16string language = CLanguageSupportImpl::Instance().CurrentLanguage();
    if (language.empty()) language = kDefaultLanguage;
    Callback_SetLanguage(language);
    GetBaseImpl().SetLanguage(language);
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
  }
  return true;
}

// Hands out a counted copy, so the caller can go on using the part although another thread
// terminates it meanwhile. Null means never initialized or already terminated.
std::shared_ptr<CDTMBaseImpl> CDTMBase::Impl() const {
  std::lock_guard lock(implMutex_);
  return impl_;
}

template <class Body>
HRESULT CDTMBase::Entry(DtmEntry entry, VARIANT_BOOL* result, Body&& body) {
  // Set to false before any check, so a raised error, a refused state or an early return from the
  // body leaves the caller with false. A body that succeeds has to set true itself.
  SetResult(result, false);
  return GuardEntry(this, KRN_HERE, [&]() -> HRESULT {
    // Checked before the state, since a terminated DTM still has a state value that might admit
    // the entry while its managers are gone.
    if (IsTerminated())
      THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, DtmEntryName(entry) + u": DTM is terminated");
    VerifyEntry(entry, GetState());
    return body();
  });
}

// ----------------------------------------------------------------------------- IPersistStreamInit

HRESULT CDTMBase::_PersistInitNew() {
  return Entry(DtmEntry::PersistInitNew, nullptr, [&] {
    // Forced, because the table of unforced steps covers only the way online and back; VerifyEntry
    // has already judged whether this entry fits the current state.
    SetState(DtmState::NewCreated, true, {});
    return S_OK;
  });
}

HRESULT CDTMBase::_Load(com::IStream* stream) {
  if (!stream) return E_POINTER;
  return Entry(DtmEntry::Load, nullptr, [&] {
    const HRESULT hr = GetPersistenceManager().ReadFromStream(*stream);
    // The state moves only after a successful read, so a failed load leaves the DTM in the state
    // it was in.
    if (SUCCEEDED(hr)) SetState(DtmState::ExistingCreated, true, {});
    return hr;
  });
}

HRESULT CDTMBase::_Save(com::IStream* stream, bool clearDirty) {
  if (!stream) return E_POINTER;
  return Entry(DtmEntry::Save, nullptr,
               [&] { return GetPersistenceManager().WriteToStream(*stream, clearDirty); });
}

HRESULT CDTMBase::_IsDirty() {
  return Entry(DtmEntry::IsDirty, nullptr,
               [&] { return GetPersistenceManager().IsDirty() ? S_OK : S_FALSE; });
}

HRESULT CDTMBase::_GetSizeMax(std::uint64_t* size) {
  if (!size) return E_POINTER;
  *size = 0;
  return Entry(DtmEntry::GetSizeMax, nullptr,
               [&] { return GetPersistenceManager().CalculatePersistSize(size); });
}

HRESULT CDTMBase::_GetClassID(CLSID* classId) {
  if (!classId) return E_POINTER;
  *classId = com::GUID_NULL;
  // Answered in every state, also after the release: the class id needs no base part.
  return GuardEntry(this, KRN_HERE, [&] {
    *classId = Callback_GetClassId();
    return S_OK;
  });
}

// ----------------------------------------------------------------------------- IDtm

HRESULT CDTMBase::_Environment(const std::u16string& systemTag, fdt::IFdtContainer* container,
                               VARIANT_BOOL* result) {
  return Entry(DtmEntry::Environment, result, [&] {
    GetBaseImpl().SetEnvironment(systemTag, com::ComPtr<fdt::IFdtContainer>(container));
    // A new DTM still needs InitNew to learn its device type and goes to NewEnabled. A loaded one,
    // coming from ExistingCreated, goes straight to Running. The container is stored first, so
    // observers of the change already find it.
    SetState(GetState() == DtmState::NewCreated ? DtmState::NewEnabled : DtmState::Running, true, {});
    SetResult(result, true);
    return S_OK;
  });
}

HRESULT CDTMBase::_InitNew(const std::u16string& deviceTypeText, VARIANT_BOOL* result) {
  return Entry(DtmEntry::InitNew, result, [&] {
    CDeviceType deviceType;
    deviceType.LoadFromXML(deviceTypeText);
    // Refusal is no failure code: the frame gets S_OK with a false result and an error event, and
    // the state stays, so nothing of the refused type is kept here.
    if (!Callback_VerifyDeviceType(deviceType)) {
      Log(LOG_LEVEL_ERROR, u"Device type was not accepted!");
      SignalError(u"Device type was not accepted!");
      return S_OK;
    }
    // The hook runs before the type is stored and the state moves. If it raises, the DTM has
    // neither the new device type nor the Running state.
    Callback_InitNew(deviceType);
    GetPersistenceManager().SetDeviceType(deviceType);
    SetState(DtmState::Running, true, {});
    SetResult(result, true);
    return S_OK;
  });
}

HRESULT CDTMBase::_Config(const std::u16string& userInformation, VARIANT_BOOL* result) {
  (void)userInformation;
  return Entry(DtmEntry::Config, result, [&] {
    SetState(DtmState::Configured, true, {});
    SetResult(result, true);
    return S_OK;
  });
}

HRESULT CDTMBase::_SetLanguage(long languageId, VARIANT_BOOL* result) {
  return Entry(DtmEntry::SetLanguage, result, [&] {
    // The number becomes decimal text, so 1033 compares equal to the default u"1033". An unchanged
    // language still reports true but calls no hook and sends no function-changed event.
    const std::u16string language = com::FormatDecimal(languageId);
    if (language != GetBaseImpl().GetLanguage()) {
      Callback_SetLanguage(language);  // raising: the instance keeps its language
      GetBaseImpl().SetLanguage(language);
      SignalFunctionChanged();
    }
    SetResult(result, true);
    return S_OK;
  });
}

HRESULT CDTMBase::_GetFunctions(const std::u16string& operationState, std::u16string* functions) {
  (void)operationState;
  if (!functions) return E_POINTER;
  functions->clear();
  return Entry(DtmEntry::GetFunctions, nullptr, [&] {
    *functions = GetFunctionManager().GetXML();
    return S_OK;
  });
}

HRESULT CDTMBase::_InvokeFunctionRequest(const std::u16string& invokeId, const std::u16string& functionCall,
                                         VARIANT_BOOL* result) {
  return Entry(DtmEntry::InvokeFunctionRequest, result, [&] {
    const int id = CFunctionManagerImpl::ParseFunctionCall(functionCall);
    std::u16string reply;
    bool goesOn = false;
    const bool success = GetFunctionManager().ExecuteFunction(id, invokeId, reply, &goesOn);
    // Two outcomes travel separately. The result says the request was taken, and the finished
    // event carries whether the function succeeded. With goesOn set no event is sent here, since
    // the function is still running and its end has to be signalled later.
    if (!goesOn) SignalFunctionFinished(invokeId, success);
    SetResult(result, true);
    return S_OK;
  });
}

HRESULT CDTMBase::_SetCommunication(fdt::IFdtCommunication* communication, VARIANT_BOOL* result) {
  if (!communication) {
    SetResult(result, false);
    return E_POINTER;
  }
  return Entry(DtmEntry::SetCommunication, result, [&] {
    // Counts each call that passes the entry check, including those the hook then refuses.
    ++communicationsSet_;
    GetBaseImpl().SetCommunication(com::ComPtr<fdt::IFdtCommunication>(communication));
    // Entered before the hook runs, so the hook already sees the communication and may take the
    // unforced step to GoingOnline.
    SetState(DtmState::CommunicationSet, true, {});
    HRESULT hr = S_OK;
    bool accepted = false;
    // Caught here instead of being left to the guard, because the communication and the state have
    // to be rolled back first. A refusing hook then yields S_OK with false, a raising one its
    // error code.
    try {
      accepted = Callback_SetCommunication();
    } catch (...) {
      hr = LogCurrentException(SafeTag(this), KRN_HERE);
    }
    if (!accepted) {
      GetBaseImpl().SetCommunication({});
      SetState(DtmState::Configured, true, {});
      return hr;
    }
    SetResult(result, true);
    return S_OK;
  });
}

HRESULT CDTMBase::_PrepareToReleaseCommunication(VARIANT_BOOL* result) {
  return Entry(DtmEntry::PrepareToReleaseCommunication, result, [&] {
    bool completesLater = false;
    if (!Callback_PrepareToReleaseCommunication(&completesLater)) return S_OK;
    SetResult(result, true);
    // The result is written first, since the event may reach the frame before this call returns.
    // With completesLater set, whoever finishes the work has to send the event.
    if (!completesLater) SignalPreparedToReleaseCommunication();
    return S_OK;
  });
}

HRESULT CDTMBase::_ReleaseCommunication(VARIANT_BOOL* result) {
  return Entry(DtmEntry::ReleaseCommunication, result, [&] {
    // A refusal leaves both the communication and the state as they are. On consent the pointer is
    // dropped before the state changes, so observers told of Configured no longer find a
    // communication.
    if (!Callback_ReleaseCommunication()) return S_OK;
    GetBaseImpl().SetCommunication({});
    SetState(DtmState::Configured, true, {});
    SetResult(result, true);
    return S_OK;
  });
}

HRESULT CDTMBase::_PrepareToRelease(VARIANT_BOOL* result) {
  return Entry(DtmEntry::PrepareToRelease, result, [&] {
    if (!Callback_PrepareToRelease()) return S_OK;
    // Controls are closed while the managers are still reachable; once the posted release has run,
    // GetUIManager raises.
    GetUIManager().CloseAll();
    SetState(DtmState::Zombie, true, {});
    Log(LOG_LEVEL_TRACE, u"DTM is in zombie state");  // every release: below INFO
    SetResult(result, true);
    // Decoupled from the frame's call: runs when the apartment pumps its posts.
    std::weak_ptr<CDTMBaseImpl> part = Impl();
    // The weak pointer stands in for the raw this: the base part is destroyed no earlier than the
    // DTM's destructor, so an expired part means the object is gone and must not be touched.
    apartment_.Post([this, part] {
      if (!part.expired()) AsynchronousReleaseDTM();
    });
    return S_OK;
  });
}

void CDTMBase::AsynchronousReleaseDTM() {
  try {
    // The event goes out through the base part and so has to precede its termination. Errors in
    // either step are only logged, because the reference below must be given up in any case or the
    // object would never go away.
    if (auto impl = Impl()) impl->SignalPreparedToRelease();
    TerminateBasePart();
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
  }
  // Last: this may be the final reference to the object that holds this base.
  auto self = std::move(self_);
  self.reset();
}

void CDTMBase::TerminateBasePart() {
  std::shared_ptr<CDTMBaseImpl> impl;
  {
    std::lock_guard lock(implMutex_);
    // The swap lets just one caller get the part; later calls find null and return. Terminate then
    // runs with the mutex free, since code it reaches may call Impl(), which takes the same mutex.
    // From here on Impl() gives null, so signals raised during Terminate are dropped.
    impl.swap(impl_);
  }
  if (!impl) return;
  impl->Terminate();
  // Out of reach from now on, but not destroyed before the DTM is: a thread of the DTM may hold a
  // manager it took before the frame let the DTM go, and the DTM's threads end before it does.
  std::lock_guard lock(implMutex_);
  terminated_ = std::move(impl);
}

HRESULT CDTMBase::_PrepareToDelete(VARIANT_BOOL* result) {
  return Entry(DtmEntry::PrepareToDelete, result, [&] {
    // As with the other prepare calls, a refusing hook gives S_OK with false and keeps the state;
    // only consent moves it to Destroyed.
    if (!Callback_PrepareToDelete()) return S_OK;
    SetState(DtmState::Destroyed, true, {});
    SetResult(result, true);
    return S_OK;
  });
}

// ----------------------------------------------------- IDtmInformation, IDtmParameter, ActiveX

HRESULT CDTMBase::_GetInformation(const std::u16string& selection, std::u16string* information) {
  (void)selection;
  if (!information) return E_POINTER;
  information->clear();
  return Entry(DtmEntry::GetInformation, nullptr, [&] {
    std::u16string text = Callback_GetDtmInformationXml();
    // A hook that supplies finished XML takes precedence. Empty text means it has none, and the
    // document is then built from the structured hook.
    if (text.empty()) {
      CDTMInformationDocumentImpl document;  // fresh for every request
      Callback_GetDtmInformation(document);
      text = document.GetXML();
    }
    *information = std::move(text);
    return S_OK;
  });
}

HRESULT CDTMBase::_GetParameters(const std::u16string& parameterPath, std::u16string* parameters) {
  (void)parameterPath;
  if (!parameters) return E_POINTER;
  parameters->clear();
  return Entry(DtmEntry::GetParameters, nullptr, [&] {
    // Filled and read under the data set's hold: two frame threads never fill the instance's one
    // document at once, and the tag and the states it writes belong to the values the hook copies, never
    // to the moment before an import or an upload's store.
    const auto hold = GetPersistenceManager().HoldDataSet();
    if (!parameterDocument_) parameterDocument_ = std::make_unique<CDTMParameterDocumentImpl>();
    parameterDocument_->FillTemplate(static_cast<IParameterDocumentSource&>(*this));
    *parameters = parameterDocument_->GetXML();
    return S_OK;
  });
}

HRESULT CDTMBase::_SetParameters(const std::u16string& parameterPath, const std::u16string& parameters,
                                 VARIANT_BOOL* result) {
  (void)parameterPath;
  return Entry(DtmEntry::SetParameters, result, [&] {
    CDTMParameterDocumentImpl document;
    // Parsed before the lock is taken, so a malformed document raises with nothing to undo. A lock
    // that is not granted ends the call with S_OK and a false result.
    document.LoadXml(parameters);
    CPersistenceManager& manager = GetPersistenceManager();
    if (!manager.Lock()) return S_OK;
    HRESULT hr = S_OK;
    try {
      // The hook returning false means nothing was changed: the data set is not marked modified,
      // yet the frame still gets true.
      if (Callback_SetParameters(document)) {
        SetDataSetState(kDataSetValidModified);
        manager.NotifyModified();
      }
      SetResult(result, true);
    } catch (...) {
      hr = LogCurrentException(SafeTag(this), KRN_HERE);
      SignalError(u"SetParameters failed!");
    }
    manager.Unlock();
    return hr;
  });
}

HRESULT CDTMBase::_GetActiveXProgId(const std::u16string& functionCall, std::u16string* progId) {
  if (!progId) return E_POINTER;
  progId->clear();
  return Entry(DtmEntry::ActiveXInformation, nullptr, [&] {
    const int id = CFunctionManagerImpl::ParseFunctionCall(functionCall);
    const auto found = GetFunctionManager().ProgIdFor(id);
    // A function that exists but has no control is an error here, not an empty answer.
    if (!found)
      THROW_BASE_EXCEPTION(ERR_STATE_MACHINE,
                           u"Function " + com::FormatDecimal(id) + u" is no user-interface function");
    *progId = *found;
    return S_OK;
  });
}

HRESULT CDTMBase::_GetActiveXGuid(const std::u16string& functionCall, std::u16string* classId) {
  if (!classId) return E_POINTER;
  classId->clear();
  std::u16string progId;
  // Goes through the ProgId entry, which brings its state check and its parsing of the call.
  // Failures are passed on unchanged, and classId is already empty by then.
  const HRESULT hr = _GetActiveXProgId(functionCall, &progId);
  if (FAILED(hr)) return hr;
  return GuardEntry(this, KRN_HERE, [&] {
    const auto entry = com::Registry().FindByProgId(progId);
    if (!entry) return S_FALSE;  // the control is not registered in this process's registry
    *classId = entry->clsid.ToString();
    return S_OK;
  });
}

// ----------------------------------------------------------------------------- IDTMBaseServices

HRESULT CDTMBase::_GetItem(const std::u16string& name, com::Variant* value) {
  if (!value) return E_POINTER;
  *value = com::Variant();
  return Entry(DtmEntry::BaseServices, nullptr, [&] {
    Callback_GetItem(name, *value);
    return S_OK;
  });
}

HRESULT CDTMBase::_SetItem(const std::u16string& name, const com::Variant& value, VARIANT_BOOL* result) {
  return Entry(DtmEntry::BaseServices, result, [&] {
    SetResult(result, Callback_SetItem(name, value));
    return S_OK;
  });
}

HRESULT CDTMBase::_LockDataSet(VARIANT_BOOL* granted) {
  return Entry(DtmEntry::BaseServices, granted, [&] {
    // A granted lock outlives this call and lasts until _UnlockDataSet, so the two must be paired.
    // _SetParameters takes the same lock itself.
    SetResult(granted, GetPersistenceManager().Lock());
    return S_OK;
  });
}

HRESULT CDTMBase::_UnlockDataSet(VARIANT_BOOL* result) {
  return Entry(DtmEntry::BaseServices, result, [&] {
    SetResult(result, GetPersistenceManager().Unlock());
    return S_OK;
  });
}

HRESULT CDTMBase::_RegisterActiveXControl(const std::u16string& name, const std::u16string& invokeId,
                                          fdt::IDtmActiveXControl* control, long reserved,
                                          VARIANT_BOOL* result) {
  (void)reserved;
  if (!control) {
    SetResult(result, false);
    return E_POINTER;
  }
  return Entry(DtmEntry::BaseServices, result, [&] {
    SetResult(result, GetUIManager().Register(name, invokeId, com::ComPtr<fdt::IDtmActiveXControl>(control)));
    return S_OK;
  });
}

HRESULT CDTMBase::_UnregisterActiveXControl(fdt::IDtmActiveXControl* control) {
  // Controls let go also while the DTM is being released: only the base part is needed.
  return GuardEntry(this, KRN_HERE, [&] { return GetUIManager().Unregister(control) ? S_OK : S_FALSE; });
}

HRESULT CDTMBase::_CloseRequest(const std::u16string& invokeId) {
  return Entry(DtmEntry::BaseServices, nullptr,
               [&] { return GetUIManager().UnregisterInvokeId(invokeId) ? S_OK : S_FALSE; });
}

HRESULT CDTMBase::_OnLockDataSet() {
  return GuardEntry(this, KRN_HERE, [&] {
    // Only notes the frame's hold; it does not take the lock that _LockDataSet asks for. Like its
    // counterpart below, it is accepted in every state as long as the base part exists.
    GetPersistenceManager().SetFrameHoldsDataSet(true);
    return S_OK;
  });
}

HRESULT CDTMBase::_OnUnlockDataSet() {
  return GuardEntry(this, KRN_HERE, [&] {
    GetPersistenceManager().SetFrameHoldsDataSet(false);
    return S_OK;
  });
}

HRESULT CDTMBase::_OnChildParameterChanged(const std::u16string& systemTag) {
  return Entry(DtmEntry::BaseServices, nullptr, [&] {
    Callback_OnChildParameterChanged(systemTag);
    return S_OK;
  });
}

// ------------------------------------------------------------------------- entries of the core

HRESULT CDTMBase::UIWriteRequest(const std::u16string&, const std::u16string&, std::u16string*) {
  return E_NOTIMPL;
}
HRESULT CDTMBase::UIReadRequest(const std::u16string&, const std::u16string&, std::u16string*) {
  return E_NOTIMPL;
}

HRESULT CDTMBase::RequestDownloadAll(const std::u16string&, const std::u16string&, VARIANT_BOOL* result) {
  // Reports by a false result in a successful call that no download was started, so no finished
  // event follows. The upload request below answers alike.
  SetResult(result, false);
  return S_OK;
}

HRESULT CDTMBase::RequestUploadAll(const std::u16string&, const std::u16string&, VARIANT_BOOL* result) {
  SetResult(result, false);
  return S_OK;
}

// ------------------------------------------------------------------------- base part, state

CDTMBaseImpl& CDTMBase::GetBaseImpl() {
  std::lock_guard lock(implMutex_);
  if (!impl_) THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"The base part of the DTM does not exist");
  // The reference is used after the mutex is free and is not counted. It stays valid because
  // TerminateBasePart parks the part in terminated_ instead of destroying it. Callers that must
  // not raise take Impl() and test for null.
  return *impl_;
}

CPersistenceManager& CDTMBase::GetPersistenceManager() {
  return GetBaseImpl().GetPersistenceManager();
}
CFunctionManagerImpl& CDTMBase::GetFunctionManager() {
  return GetBaseImpl().GetFunctionManager();
}
CUIManager& CDTMBase::GetUIManager() {
  return GetBaseImpl().GetUIManager();
}

bool CDTMBase::IsTerminated() const {
  return Impl() == nullptr;
}

DtmState CDTMBase::GetState() {
  return state_.load();
}

bool CDTMBase::SetState(DtmState state, bool force, const std::u16string& detail) {
  const bool moved = ChangeState(state, force, detail);
  // Called also when the step was refused, which does no harm: an empty queue ends it at once.
  // True means the DTM is in the wanted state, not that observers have heard, since another thread
  // may still be telling them.
  TellStateChanges();
  return moved;
}

bool CDTMBase::SetStateFrom(std::initializer_list<DtmState> from, DtmState state,
                            const std::u16string& detail) {
  const bool moved = ChangeStateFrom(from, state, detail);
  TellStateChanges();
  return moved;
}

bool CDTMBase::ChangeState(DtmState state, bool force, const std::u16string& detail) {
  std::lock_guard lock(stateMutex_);
  const DtmState left = state_.load();
  // Already being there counts as success, but nothing is queued and observers hear nothing.
  // Unforced, Online to Online gives true while Online to Configured gives false.
  if (left == state) return true;
  if (!force && !IsOnlineStep(left, state)) return false;
  state_.store(state);
  // Taken while stateMutex_ is still held, so the queue has the same order as the state changes.
  // The order of the two locks is fixed: stateMutex_ first, then changesMutex_.
  std::lock_guard changes(changesMutex_);
  untold_.push_back({left, state, detail});
  return true;
}

bool CDTMBase::ChangeStateFrom(std::initializer_list<DtmState> from, DtmState state,
                               const std::u16string& detail) {
  std::lock_guard lock(stateMutex_);
  const DtmState now = state_.load();
  if (std::find(from.begin(), from.end(), now) == from.end()) return false;
  // Test and move happen under one hold, so no other thread can change the state in between.
  // ChangeState locks stateMutex_ again on this thread, which requires a recursive mutex. Force is
  // right here because the caller's list replaces the table of steps.
  return ChangeState(state, true, detail);
}

void CDTMBase::TellStateChanges() noexcept {
  std::unique_lock lock(changesMutex_);
  // The thread already telling (perhaps this one, from an observer) tells of these changes too.
  if (telling_) return;
  telling_ = true;
  while (!untold_.empty()) {
    // Moved out before unlocking, because other threads may append meanwhile. The state may
    // already be further on when observers run, so they get the recorded pair and not the current
    // value.
    const StateChange change = std::move(untold_.front());
    untold_.pop_front();
    lock.unlock();
    try {
      tracker_.Notify(change.left, change.entered, change.detail);
      const auto impl = Impl();
      if (impl && impl->IsLibraryNotificationRegistered(1)) Callback_OnStateNotification(1);
    } catch (...) {
      LogCurrentException(SafeTag(this), KRN_HERE);
    }
    lock.lock();
  }
  telling_ = false;
}

void CDTMBase::VerifyCondition(DtmEntry condition) {
  VerifyEntry(condition, GetState());
}

std::u16string CDTMBase::GetTag() {
  return Callback_GetTag();
}

com::ComPtr<fdt::IFdtCommunication> CDTMBase::GetCommunication() {
  // Gives null instead of raising once the base part is gone, so callers have to test the pointer.
  // The other getters built on Impl() answer with null or empty text in the same way.
  const auto impl = Impl();
  return impl ? impl->GetCommunication() : com::ComPtr<fdt::IFdtCommunication>();
}

std::u16string CDTMBase::GetLanguage() const {
  const auto impl = Impl();
  return impl ? impl->GetLanguage() : std::u16string();
}

// ----------------------------------------------------------------------------- notifications

void CDTMBase::SignalProgress(const std::u16string& title, short percent, bool show) {
  // A worker thread may still signal after the release; the event is then silently dropped. The
  // local pointer keeps the part alive while the event is sent. The signals below follow the same
  // rule.
  if (auto impl = Impl()) impl->SignalProgress(title, percent, show);
}
void CDTMBase::SignalError(const std::u16string& text) {
  if (auto impl = Impl()) impl->SignalError(text);
}
void CDTMBase::SignalUploadFinished(const std::u16string& invokeId, bool success) {
  if (auto impl = Impl()) impl->SignalUploadFinished(invokeId, success);
}
void CDTMBase::SignalDownloadFinished(const std::u16string& invokeId, bool success) {
  if (auto impl = Impl()) impl->SignalDownloadFinished(invokeId, success);
}
void CDTMBase::TellUploadFinished(const std::u16string& invokeId, bool success) {
  if (auto impl = Impl()) impl->TellUploadFinished(invokeId, success);
}
void CDTMBase::TellDownloadFinished(const std::u16string& invokeId, bool success) {
  if (auto impl = Impl()) impl->TellDownloadFinished(invokeId, success);
}
void CDTMBase::SignalFunctionChanged() {
  if (auto impl = Impl()) impl->SignalFunctionChanged();
}
void CDTMBase::SignalFunctionFinished(const std::u16string& invokeId, bool success) {
  if (auto impl = Impl()) impl->SignalFunctionFinished(invokeId, success);
}
void CDTMBase::SignalPreparedToReleaseCommunication() {
  if (auto impl = Impl()) impl->SignalPreparedToReleaseCommunication();
}

void CDTMBase::SetDataSetState(std::uint32_t state) {
  // A write after termination is dropped without a trace, whereas GetDataSetState raises then.
  if (auto impl = Impl()) impl->SetDataSetState(state);
}
void CDTMBase::SetIsModifiedInDevice(bool modified) {
  if (auto impl = Impl()) impl->SetIsModifiedInDevice(modified);
}
void CDTMBase::SetIsCommunicating(bool communicating) {
  if (auto impl = Impl()) impl->SetIsCommunicating(communicating);
}

std::u16string CDTMBase::GetSystemTag() {
  const auto impl = Impl();
  return impl ? impl->GetSystemTag() : std::u16string();
}
com::ComPtr<fdt::IFdtContainer> CDTMBase::GetFdtContainer() {
  const auto impl = Impl();
  return impl ? impl->GetContainer() : com::ComPtr<fdt::IFdtContainer>();
}
com::ComPtr<fdt::IDtmEvents> CDTMBase::GetDtmEvents() {
  const auto impl = Impl();
  return impl ? impl->GetEvents() : com::ComPtr<fdt::IDtmEvents>();
}
com::ComPtr<fdt::IFdtDialog> CDTMBase::GetFdtDialog() {
  const auto impl = Impl();
  return impl ? impl->GetDialog() : com::ComPtr<fdt::IFdtDialog>();
}

void CDTMBase::Log(int level, const std::u16string& text, const std::u16string& detail) {
  CLogger::Instance().Log(static_cast<LogLevel>(level), SafeTag(this), KRN_HERE, text, detail);
}

// ----------------------------------------------------------------------------- parameter source

std::uint32_t CDTMBase::GetDataSetState() {
  // This group is the source that _GetParameters hands to the document while it holds the data
  // set, so the values read belong to one moment.
  return GetPersistenceManager().GetDataSetState();
}
bool CDTMBase::IsDataSetDirty() {
  return GetPersistenceManager().IsDirty();
}
CDeviceType CDTMBase::GetDeviceType() {
  return GetPersistenceManager().GetDeviceType();
}
std::vector<std::u16string> CDTMBase::GetChannelIds() {
  // The base knows no channels and answers with an empty list.
  return {};
}
void CDTMBase::GetParameters(CDTMParameterDocumentImpl& document) {
  Callback_GetParameters(document);
}
