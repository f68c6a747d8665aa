// What KRG60PDTM tells the frame about itself: identity values, the DTM information template with
// the device's GSD text; the functions and localization documents are the family's.
#pragma once

#include <string>

#include "com/guid.h"
#include "devicedtm/family/description_documents.h"

namespace krg60 {

inline constexpr com::GUID kClassId = com::MakeGuid("4D8AEA97-D611-4330-AF78-D952BD343FDD");
inline constexpr char16_t kDeliverable[] = u"KRG60PDTM";

// The device's GSD as plain text, lines ending in a single line feed.
const std::u16string& GsdText();
// The DTM information document before the hook fills in the version information and the bus
// category.
const std::u16string& InformationTemplate();

}  // namespace krg60
