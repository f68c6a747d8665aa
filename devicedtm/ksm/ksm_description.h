// What a KSM DTM describes itself with beyond the family's shared documents: the device's GSD text
// and the DTM information template that embeds it. The KSM50-P and the KSM51-P share one GSD; only
// the model names differ.
#pragma once

#include <string>
#include <string_view>

namespace ksm {

// The GSD as plain text, lines ending in a line feed; it opens with an empty line.
std::u16string GsdText(std::u16string_view model, std::u16string_view bitmap);
// The information document before the hook fills in the version information and the bus category.
std::u16string InformationTemplate(std::u16string_view model, std::u16string_view bitmap);

}  // namespace ksm
