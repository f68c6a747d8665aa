// The documents every device DTM of the family describes itself with, built from the device's own
// values: the DTM information template around the device's GSD text, the one-line functions
// documents of the online and offline parameterisation, and the localization document.
#pragma once

#include <string>
#include <string_view>

struct InformationTemplateValues {
  std::u16string_view dtmName;         // the DTM-level version information name
  std::u16string_view manufacturerId;  // decimal
  std::u16string_view deviceTypeId;    // decimal
  std::u16string_view gsd;             // the GSD text, line feeds as they are
};

// The DTMInformationSchema document before the information hook fills in the version information
// and the bus category; the GSD stands in deviceTypeInformation with its line feeds and tabs as
// character references, so they survive parsing.
std::u16string BuildInformationTemplate(const InformationTemplateValues& values);

// Standard function 1 ("OnlineParameterize") and 2 ("OfflineParameterize"), one line each.
const std::u16string& OnlineFunctionsDocument();
const std::u16string& OfflineFunctionsDocument();

// English and German, with the one string "FunctionName1".
const std::u16string& LocalizationDocument();
