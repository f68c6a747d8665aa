// Reading and writing the DTM's named items as the interface views do.
#pragma once

#include <string>

#include "com/variant.h"
#include "dtmbase/services.h"

namespace interfaceui {

// A value as text: a text value unchanged, any other kind converted, an empty value empty.
std::u16string VariantText(const com::Variant& value);

// GetItem into a value that starts empty; its result code is not examined.
com::Variant GetItemValue(IDTMBaseServices& services, const std::u16string& name);

// SetItem with a text value and a result flag initialised to false; outcome not examined.
void SetItemText(IDTMBaseServices& services, const std::u16string& name, const std::u16string& text);

// The base library's strict decimal conversion: optional leading blanks and sign, then digits and
// nothing else, within 32 bits. Throws std::invalid_argument ("Input is empty", "Input format is
// not valid") or std::out_of_range ("Value is out of range").
int StrictDecimal(const std::u16string& text);

}  // namespace interfaceui
