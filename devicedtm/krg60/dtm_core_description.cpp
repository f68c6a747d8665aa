// The hooks by which KRG60PDTM describes itself: language, device-type check, information document,
// class id, logger configuration, tag and the one function it runs itself.
#include "com/module.h"
#include "devicedtm/krg60/device_description.h"
#include "devicedtm/krg60/dtm_core_impl.h"
#include "dtmbase/documents/information_document.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/language_support.h"
#include "dtmbase/logger.h"
#include "dtmbase/user_dialog.h"

namespace krg60 {

void CDTMCoreImpl::Callback_SetLanguage(const std::u16string& language) {
  CLanguageSupportImpl& languages = CLanguageSupportImpl::Instance();
  if (languages.CurrentLanguage() != language)
    languages.SetLanguageFromString(LocalizationDocument(), language, false);
  // Every language setting publishes the offline functions, also while connected: the online ones
  // come back with the next connect.
  PublishFunctionsDocument(OfflineFunctionsDocument());
}

bool CDTMCoreImpl::Callback_VerifyDeviceType(CDeviceType& deviceType) {
  return deviceType.GetVerInfo_Name() == kModelString;
}

void CDTMCoreImpl::Callback_GetDtmInformation(CDTMInformationDocumentImpl& document) {
  document.LoadTemplate(InformationTemplate());
  document.SetFdtVersion(1, 2, 0, 0);
  document.SetVersionInformation(kDtmName, kVendor, kDtmVersion, kDtmDate);
  CDeviceType deviceType;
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

bool CDTMCoreImpl::Callback_InvokeFunction(int functionId, const std::u16string& /*invokeId*/,
                                           std::u16string& /*reply*/, bool* goesOn) {
  if (functionId != kOnlineParameterize) return false;
  if (goesOn) *goesOn = false;
  CUserDialog(*this).ShowDialog(CUserDialog::kExclamation, u"DTM", u"Function was executed synchronously.");
  return true;
}

void CDTMCoreImpl::PublishFunctionsDocument(const std::u16string& document) {
  GetFunctionManager().SetDocument(document);
  SignalFunctionChanged();
}

}  // namespace krg60
