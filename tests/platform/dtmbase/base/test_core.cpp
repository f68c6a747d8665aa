/*
 * Stands in for a device's core so tests can steer the base library and see what it calls. A hook
 * appends its name and argument to its own instance's list, then answers from one script shared
 * across instances, so a test sets the script before driving an object. The free functions create
 * an object, take it to its configured state, release it and search the logger. The list is
 * guarded by a mutex, because hooks may arrive on several threads.
 */
#include "test_core.h"

#include "com/module.h"
#include "com/text.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/language_support.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/device_type.h"

namespace krn::test {

CoreScript& TestCore::Script() {
  static CoreScript script;
  return script;
}

// The count lives outside the instances, so a test can still read it once an object is gone. It is
// atomic because the last release may happen on any thread.
std::atomic<int>& TestCore::Destroyed() {
  static std::atomic<int> count{0};
  return count;
}

void TestCore::Record(std::string hook, const std::u16string& argument) {
  // An empty argument adds no colon: SetLanguage with "en" gives "SetLanguage:en", with an empty
  // language just "SetLanguage".
  if (!argument.empty()) hook += ":" + com::ToUtf8(argument);
  std::lock_guard lock(mutex_);
  hooks_.push_back(std::move(hook));
}

// Returns a copy taken under the lock, so callers can walk it while other threads go on recording.
std::vector<std::string> TestCore::Hooks() const {
  std::lock_guard lock(mutex_);
  return hooks_;
}

void TestCore::ClearHooks() {
  std::lock_guard lock(mutex_);
  hooks_.clear();
}

bool TestCore::Saw(const std::string& name) const {
  // Hooks() takes the lock itself, so none may be held here. The colon in the prefix keeps
  // "PrepareToRelease" from matching "PrepareToReleaseCommunication".
  for (const auto& hook : Hooks())
    if (hook == name || hook.rfind(name + ":", 0) == 0) return true;
  return false;
}

void TestCore::Callback_GetLoggerConfiguration() {
  // The base part does not exist yet: the managers must not be reachable.
  bool managersReachable = true;
  // The outcome is recorded as the hook's argument, so a test looks for
  // "GetLoggerConfiguration:no-managers". Only CBaseException counts as unreachable; another
  // exception type would leave the hook.
  try {
    GetFunctionManager();
  } catch (const CBaseException&) {
    managersReachable = false;
  }
  Record("GetLoggerConfiguration", managersReachable ? u"managers" : u"no-managers");
  if (!Script().loggerDirectory.empty())
    CLogger::Instance().Configure(LoggerConfigurationFor(Script().loggerDirectory));
}

void TestCore::Callback_SetLanguage(const std::u16string& language) {
  Record("SetLanguage", language);
  CLanguageSupportImpl& support = CLanguageSupportImpl::Instance();
  // The language support is a singleton that outlives an instance, so the texts are loaded only
  // when the language differs. The function document below is set on each call regardless.
  if (support.CurrentLanguage() != language) support.SetLanguageFromString(kLocalization, language, false);
  GetFunctionManager().SetDocument(
      u"<FDT><Functions><StandardFunction functionId='1'><Status enabled='1'/></StandardFunction>"
      u"<StandardFunction functionId='2'><Status enabled='1'/></StandardFunction>"
      u"<Function functionId='3'><Status enabled='0'/></Function></Functions></FDT>");
}

bool TestCore::Callback_VerifyDeviceType(CDeviceType& deviceType) {
  Record("VerifyDeviceType", deviceType.GetVerInfo_Name());
  // Both conditions must hold: a type named "OtherDevice" is refused even while the script
  // accepts.
  return Script().acceptDeviceType && deviceType.GetVerInfo_Name() == u"TestDevice";
}

CLSID TestCore::Callback_GetClassId() {
  return kTestClassId;
}

void TestCore::Callback_InitNew(CDeviceType& deviceType) {
  Record("InitNew", deviceType.GetVerInfo_Name());
  // Recording comes first, so a failed attempt still shows in the list. A throw here also means
  // onInitNew is not run.
  if (Script().throwInInitNew) throw std::runtime_error("defaults failed");
  if (Script().onInitNew) Script().onInitNew(*this);
}

bool TestCore::Callback_SetCommunication() {
  Record("SetCommunication");
  // The exception takes precedence over the scripted setCommunication answer.
  if (Script().throwInSetCommunication) THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"no worker");
  return Script().setCommunication;
}

bool TestCore::Callback_PrepareToReleaseCommunication(bool* completesLater) {
  // The answer is true either way; only the out flag follows the script.
  Record("PrepareToReleaseCommunication");
  *completesLater = Script().completesReleaseLater;
  return true;
}

bool TestCore::Callback_ReleaseCommunication() {
  Record("ReleaseCommunication");
  return true;
}

bool TestCore::Callback_PrepareToRelease() {
  Record("PrepareToRelease");
  return Script().prepareToRelease;
}

bool TestCore::Callback_PrepareToDelete() {
  Record("PrepareToDelete");
  return true;
}

bool TestCore::Callback_InvokeFunction(int functionId, const std::u16string&, std::u16string&, bool* goesOn) {
  // The reply is left untouched, so a test sees only the scripted result and, for function 3,
  // "InvokeFunction:3".
  Record("InvokeFunction", com::FormatDecimal(functionId));
  *goesOn = false;
  return Script().invokeResult;
}

void TestCore::Callback_GetParameters(CDTMParameterDocumentImpl&) {
  Record("GetParameters");
}

bool TestCore::Callback_SetParameters(CDTMParameterDocumentImpl&) {
  Record("SetParameters");
  return true;
}

void TestCore::Callback_OnStateNotification(int code) {
  Record("OnStateNotification", com::FormatDecimal(code));
}

void TestCore::Callback_GetItem(const std::u16string& name, com::Variant& value) {
  Record("GetItem", name);
  value = com::Variant::Bstr(u"value of " + name);
}

bool TestCore::Callback_SetItem(const std::u16string& name, const com::Variant&) {
  Record("SetItem", name);
  return false;
}

HRESULT TestCore::UIWriteRequest(const std::u16string& code, const std::u16string&, std::u16string*) {
  Record("UIWriteRequest", code);
  return S_OK;
}

HRESULT TestCore::UIReadRequest(const std::u16string& code, const std::u16string&, std::u16string*) {
  Record("UIReadRequest", code);
  // S_FALSE is a success code that differs from the S_OK of the write request, so a test must
  // compare the exact value, not just use SUCCEEDED.
  return S_FALSE;
}

HRESULT TestCore::RequestDownloadAll(const std::u16string& invokeId, const std::u16string&,
                                     VARIANT_BOOL* result) {
  Record("RequestDownloadAll", invokeId);
  *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT TestCore::RequestUploadAll(const std::u16string& invokeId, const std::u16string&,
                                   VARIANT_BOOL* result) {
  Record("RequestUploadAll", invokeId);
  (void)result;
  // Leaves by exception after recording and without setting the result, unlike the download, which
  // answers true.
  throw std::runtime_error("upload refused");
}

com::ComPtr<TestDtm> CreateTestDtm(HRESULT* result) {
  static const char anchor = 0;
  void* out = nullptr;
  // The void pointer holds an IDtm pointer, so it must be cast back to IDtm before the step down
  // to TestDtm; a direct cast would skip any base offset adjustment.
  const HRESULT hr = TestDtm::Create(&anchor, fdt::IDtm::kIid, &out);
  if (result) *result = hr;
  if (FAILED(hr)) return {};
  // The object's first interface is IDtm; keep the object itself for the tests.
  return com::ComPtr<TestDtm>::Attach(static_cast<TestDtm*>(static_cast<fdt::IDtm*>(out)));
}

// Refusal is reported through the out flag while the call itself succeeds, so callers must look at
// both.
HRESULT NullChannel::ConnectRequest(fdt::IFdtCommunicationEvents*, const std::u16string&,
                                    const std::u16string&, VARIANT_BOOL* accepted) {
  *accepted = VARIANT_FALSE;
  return S_OK;
}
HRESULT NullChannel::DisconnectRequest(const std::u16string&, const std::u16string&, VARIANT_BOOL* accepted) {
  *accepted = VARIANT_FALSE;
  return S_OK;
}
HRESULT NullChannel::TransactionRequest(const std::u16string&, const std::u16string&,
                                        VARIANT_BOOL* accepted) {
  *accepted = VARIANT_FALSE;
  return S_OK;
}

void StartNewInstance(TestDtm& dtm, fdt::IFdtContainer* frame) {
  // The flag is overwritten by each step and not checked; a test that depends on the outcome
  // checks it on the instance afterwards.
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm.InitNew();
  dtm.Environment(u"system-tag-1", frame, &ok);
  dtm.InitNew(kTestDeviceType, &ok);
  dtm.Config(u"", &ok);
}

void ReleaseInstance(TestDtm& dtm) {
  // A second call, or one after the test has released the instance itself, ends here.
  if (dtm.Core().IsTerminated()) return;
  if (dtm.Core().GetState() == DtmState::Zombie) dtm.Core().SetState(DtmState::Configured, true, {});
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm.PrepareToRelease(&ok);
  PumpApartment();
}

std::u16string FunctionCall(int id) {
  return u"<FDT><FunctionCall functionId='" + com::FormatDecimal(id) + u"'/></FDT>";
}

// Searches for a substring in the shared logger, so entries left by earlier tests match too while
// it still holds them. A negative level matches any level.
bool Logged(const std::u16string& text, int level) {
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if ((entry.text.find(text) != std::u16string::npos || entry.detail.find(text) != std::u16string::npos) &&
        (level < 0 || entry.level == level))
      return true;
  return false;
}

}  // namespace krn::test
