// What KRN40DTM tells the frame about itself: identity values, the DTM information template with the
// device's GSD text, the online and offline functions documents and the localization document.
#pragma once

#include <string>

#include "com/guid.h"
#include "devicedtm/family/description_documents.h"

namespace krn40 {

inline constexpr com::GUID kClassId = com::MakeGuid("39E53A6C-E36F-4192-8B98-74708957E255");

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
