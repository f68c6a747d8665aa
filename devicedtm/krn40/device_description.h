// What KRN40DTM tells the frame about itself: identity values, the DTM information template with the
// device's GSD text, the online and offline functions documents and the localization document.
#pragma once

#include <string>

#include "com/guid.h"
#include "devicedtm/family/description_documents.h"

namespace krn40 {

inline constexpr char16_t kModelString[] = u"KRN40";  // device type name, check and initial tag
inline constexpr char16_t kDtmName[] = u"KRN40 DTM";
inline constexpr char16_t kVendor[] = u"Korlen";
inline constexpr char16_t kDtmVersion[] = u"1.03";
inline constexpr char16_t kDtmDate[] = u"2019-12-06";
inline constexpr char16_t kDeviceTypeVersion[] = u"1.00";
inline constexpr char16_t kDeviceTypeDate[] = u"2017-04-07";
inline constexpr char16_t kBusCategoryId[] = u"036D1499-387B-11D4-86E1-00E0987270B9";
inline constexpr char16_t kBusCategoryName[] = u"Profibus DP/V1";
inline constexpr int kCommunicationRequired = 1;
inline constexpr char16_t kControlProgId[] = u"PrjKRN40PDTM.UserCntrl";
inline constexpr char16_t kDefaultLanguage[] = u"1033";

inline constexpr com::GUID kClassId = com::MakeGuid("39E53A6C-E36F-4192-8B98-74708957E255");
inline constexpr char16_t kProgId[] = u"KRN40DTM.DTMCore.1";
inline constexpr char16_t kVersionIndependentProgId[] = u"KRN40DTM.DTMCore";

enum FunctionId : int { kOnlineParameterize = 1, kOfflineParameterize = 2 };

// The device's GSD as plain text, lines ending in a single line feed.
const std::u16string& GsdText();
// The DTM information document before the hook fills in the version information and the bus
// category; the GSD stands in deviceTypeInformation with its line feeds as character references.
const std::u16string& InformationTemplate();
// The functions and localization documents are those of the whole family.
using ::LocalizationDocument;
using ::OfflineFunctionsDocument;
using ::OnlineFunctionsDocument;

}  // namespace krn40
