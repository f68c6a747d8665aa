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

// The attribute of the ViewData by which a page read is named; the DTM's answer of that read carries
// it back on its own ViewData, so that the control tells its own answers from those of another
// control on the same DTM.
inline constexpr char16_t kRequestIdAttribute[] = u"requestId";
// `document` with the id on its ViewData; empty when it is no ViewData document.
std::u16string WithRequestId(const std::u16string& document, const std::u16string& id);
// The id an answer carries on its ViewData; empty when it carries none.
std::u16string RequestIdOf(const std::u16string& answer);

}  // namespace krg60ui
