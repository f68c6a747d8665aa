// What KRG60PDTM tells the frame about itself: identity values, the DTM information template with
// the device's GSD text; the functions and localization documents are the family's.
#pragma once

#include <string>

#include "com/guid.h"
#include "devicedtm/family/description_documents.h"

namespace krg60 {

inline constexpr char16_t kModelString[] = u"KRG60-P";  // device type name, check and initial tag
inline constexpr char16_t kDtmName[] = u"KRG60-P DTM";
inline constexpr char16_t kVendor[] = u"Korlen";
inline constexpr char16_t kDtmVersion[] = u"1.05";
inline constexpr char16_t kDtmDate[] = u"2025-09-18";
inline constexpr char16_t kDeviceTypeVersion[] = u"1.00";
inline constexpr char16_t kDeviceTypeDate[] = u"2020-11-18";
// Both user-interface functions open the one control.
inline constexpr char16_t kControlProgId[] = u"PrjKRG60PDTM.UserCntrl";

inline constexpr com::GUID kClassId = com::MakeGuid("4D8AEA97-D611-4330-AF78-D952BD343FDD");
inline constexpr char16_t kDeliverable[] = u"KRG60PDTM";

// The device's GSD as plain text, lines ending in a single line feed.
const std::u16string& GsdText();
// The DTM information document before the hook fills in the version information and the bus
// category.
const std::u16string& InformationTemplate();

}  // namespace krg60
