/*
 * Supplies the default answer of each hook, so that a core need override only those its device
 * uses. Most defaults do nothing, return an empty value or report success; verifying the device
 * type, invoking a function and taking parameters answer false instead. The defaults keep no
 * state, and output arguments are left as the caller set them, apart from the goesOn flag of
 * Callback_InvokeFunction.
 */
#include "dtmbase/callback.h"

#include "dtmbase/logger.h"

void IDTMBaseCallback::Callback_SetLanguage(const std::u16string&) {}

// Logs an error on each call, so a core without its own check shows up in the log instead of being
// refused silently.
bool IDTMBaseCallback::Callback_VerifyDeviceType(CDeviceType&) {
  CLogger::Instance().Log(LOG_LEVEL_ERROR, {}, KRN_HERE,
                          u"Callback_VerifyDeviceType is not implemented but mandatory!");
  return false;
}

std::u16string IDTMBaseCallback::Callback_GetStatusText() {
  return {};
}
void IDTMBaseCallback::Callback_GetDtmInformation(CDTMInformationDocumentImpl&) {}
std::u16string IDTMBaseCallback::Callback_GetDtmInformationXml() {
  return {};
}
CLSID IDTMBaseCallback::Callback_GetClassId() {
  return com::GUID_NULL;
}
void IDTMBaseCallback::Callback_GetLoggerConfiguration() {}
void IDTMBaseCallback::Callback_InitNew(CDeviceType&) {}
// A fixed text that reads no shared state, which suits a hook that may be called on any thread.
std::u16string IDTMBaseCallback::Callback_GetTag() {
  return u"_tag_not_available";
}
bool IDTMBaseCallback::Callback_SetCommunication() {
  return true;
}
// The flag is not written, so the caller's false stands and the release does not count as
// completing later.
bool IDTMBaseCallback::Callback_PrepareToReleaseCommunication(bool*) {
  return true;
}
bool IDTMBaseCallback::Callback_ReleaseCommunication() {
  return true;
}
bool IDTMBaseCallback::Callback_PrepareToRelease() {
  return true;
}
bool IDTMBaseCallback::Callback_PrepareToDelete() {
  return true;
}

// goesOn may be null. Clearing it leaves the report of the function's end to the library, with
// false as the result; reply is not touched.
bool IDTMBaseCallback::Callback_InvokeFunction(int, const std::u16string&, std::u16string&, bool* goesOn) {
  if (goesOn) *goesOn = false;
  return false;
}

void IDTMBaseCallback::Callback_GetParameters(CDTMParameterDocumentImpl&) {}
bool IDTMBaseCallback::Callback_SetParameters(CDTMParameterDocumentImpl&) {
  return false;
}
void IDTMBaseCallback::Callback_GetDocumentation(const std::u16string&, const std::u16string&,
                                                 std::u16string&) {}
void IDTMBaseCallback::Callback_OnStateNotification(int) {}
void IDTMBaseCallback::Callback_ModifyFunctions(std::u16string&) {}
void IDTMBaseCallback::Callback_GetItem(const std::u16string&, com::Variant&) {}
// Reports success although the value is not kept, and Callback_GetItem leaves its variant
// untouched, so a core with named items has to override both.
bool IDTMBaseCallback::Callback_SetItem(const std::u16string&, const com::Variant&) {
  return true;
}
void IDTMBaseCallback::Callback_OnChildParameterChanged(const std::u16string&) {}
bool IDTMBaseCallback::Callback_Import(const std::u16string&) {
  return true;
}
bool IDTMBaseCallback::Callback_Export(std::u16string&) {
  return true;
}

std::u16string IDTMBaseCallback::Callback_GetDeviceIdentificationInformation(const std::u16string&,
                                                                             const std::u16string&) {
  return {};
}
