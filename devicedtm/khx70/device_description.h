// What KHX70PPDTM tells the frame about itself: identity values, the DTM information template with
// the device's GSD text; the functions and localization documents are the family's own.
#pragma once

#include <string>

#include "com/guid.h"

namespace khx70 {

inline constexpr char16_t kDeliverable[] =
    u"KHX70PPDTM";  // the library, and its ProgID "KHX70PPDTM.DTMCore.1"

inline constexpr com::GUID kClassId = com::MakeGuid("D9015974-6624-47E3-BD80-B6C41ABB6D7E");

// The device's GSD as plain text: it names the model "KHX70-FP", as the device's own file does.
const std::u16string& GsdText();
// The DTM information document before the hook fills in the version information and the bus
// category.
const std::u16string& InformationTemplate();

}  // namespace khx70
