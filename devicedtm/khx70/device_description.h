// What KHX70PPDTM tells the frame about itself: identity values, the DTM information template with
// the device's GSD text; the functions and localization documents are the family's own.
#pragma once

#include <string>

#include "com/guid.h"

namespace khx70 {

inline constexpr char16_t kModelString[] = u"KHX70-PP";  // device type name, check and initial tag
inline constexpr char16_t kDtmName[] = u"KHX70-PP DTM";
inline constexpr char16_t kVendor[] = u"Korlen";
inline constexpr char16_t kDtmVersion[] = u"1.05";
inline constexpr char16_t kDtmDate[] = u"2024-05-17";
inline constexpr char16_t kDeviceTypeVersion[] = u"1.00";
inline constexpr char16_t kDeviceTypeDate[] = u"2016-11-26";
inline constexpr char16_t kControlProgId[] = u"PrjKHX70PPDTM.UserCntrl";
inline constexpr char16_t kDeliverable[] =
    u"KHX70PPDTM";  // the library, and its ProgID "KHX70PPDTM.DTMCore.1"

inline constexpr com::GUID kClassId = com::MakeGuid("D9015974-6624-47E3-BD80-B6C41ABB6D7E");

// The device's GSD as plain text: it names the model "KHX70-FP", as the device's own file does.
const std::u16string& GsdText();
// The DTM information document before the hook fills in the version information and the bus
// category.
const std::u16string& InformationTemplate();

}  // namespace khx70
