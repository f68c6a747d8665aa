// The request document of every request of the control: ViewData with one ControlData element
// carrying Attribute1..Attribute36 in order.
#pragma once

#include <array>
#include <string>

namespace krg60ui {

inline constexpr int kAttributeCount = 36;
using Attributes = std::array<std::u16string, kAttributeCount>;

// "None" in every position: the mark of an attribute that carries nothing.
Attributes NoneAttributes();
// The document of the 36 values as the DOM serialises it.
std::u16string DocXML(const Attributes& attributes);
// The document of a page read: `attribute1` first, "None" in the others.
std::u16string ReadRequest(const std::u16string& attribute1);

}  // namespace krg60ui
