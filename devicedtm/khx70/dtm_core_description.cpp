// The hooks by which KHX70PPDTM describes itself: language, device-type check, information document,
// class id, logger configuration, tag and the one function it runs itself.
#include "com/module.h"
#include "devicedtm/khx70/device_description.h"
#include "devicedtm/khx70/dtm_core_impl.h"
#include "devicedtm/krn40/shared/description_documents.h"
#include "dtmbase/documents/information_document.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/language_support.h"
#include "dtmbase/logger.h"
#include "dtmbase/user_dialog.h"

namespace khx70 {

// Loads the texts only when the language differs from the current one. A repeated call with the
// same language changes nothing once a functions document is set.
void CDTMCoreImpl::Callback_SetLanguage(const std::u16string& language) {
  CLanguageSupportImpl& languages = CLanguageSupportImpl::Instance();
  bool loaded = false;
  if (languages.CurrentLanguage() != language) {
    languages.SetLanguageFromString(LocalizationDocument(), language, false);
    loaded = true;
  }
  // The language support is a shared instance and may already be set to this language while this
  // core's function manager still has no document, so the load alone cannot decide whether to
  // publish.
  if (loaded || !GetFunctionManager().HasDocument()) PublishFunctionsDocument(OfflineFunctionsDocument());
}

bool CDTMCoreImpl::Callback_VerifyDeviceType(CDeviceType& deviceType) {
  return deviceType.GetVerInfo_Name() == kModelString;
}

void CDTMCoreImpl::Callback_GetDtmInformation(CDTMInformationDocumentImpl& document) {
  // The template comes first because the calls below fill in the document it loads.
  document.LoadTemplate(InformationTemplate());
  document.SetFdtVersion(1, 2, 0, 0);
  document.SetVersionInformation(kDtmName, kVendor, kDtmVersion, kDtmDate);
  CDeviceType deviceType;
  // Without a first device type the document keeps the DTM's own version data and gets no bus
  // category.
  if (document.DeviceTypeCount() < 1 || !document.GetDeviceType(0, deviceType)) return;
  deviceType.SetVersionInfo(kModelString, kVendor, kDeviceTypeVersion, kDeviceTypeDate);
  deviceType.AddBusCategory(kBusCategoryId, kBusCategoryName, CDeviceType::kRequired);
}

CLSID CDTMCoreImpl::Callback_GetClassId() {
  return kClassId;
}

void CDTMCoreImpl::Callback_GetLoggerConfiguration() {
  // The library's own directory, not the frame's: any address inside this module finds it.
  const std::string directory = com::ModuleDirectoryOf(reinterpret_cast<const void*>(&DataSetTable));
  CLogger::Instance().Configure(LoggerConfigurationFor(directory));
}

std::u16string CDTMCoreImpl::Callback_GetTag() {
  return m_oTag.GetValue();
}

// Handles online parameterization alone and returns false for other ids. The reply is left
// untouched.
bool CDTMCoreImpl::Callback_InvokeFunction(int functionId, const std::u16string& /*invokeId*/,
                                           std::u16string& /*reply*/, bool* goesOn) {
  if (functionId != kOnlineParameterize) return false;
  // The caller may pass null here. The flag is cleared before the dialog opens, as the function is
  // over once this call returns.
  if (goesOn) *goesOn = false;
  CUserDialog(*this).ShowDialog(CUserDialog::kExclamation, u"DTM", u"Function was executed synchronously.");
  return true;
}

void CDTMCoreImpl::PublishFunctionsDocument(const std::u16string& document) {
  // Set before the signal, so that a listener asking for the functions in response finds the new
  // document.
  GetFunctionManager().SetDocument(document);
  SignalFunctionChanged();
}

}  // namespace khx70
