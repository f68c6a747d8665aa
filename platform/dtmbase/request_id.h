// The name a control may give a request it sends its DTM through IUIServices: the attribute
// requestId of the request document's ViewData. The DTM hands the reply of a page read to every
// control with that name on the reply's own ViewData, so that only the control that asked takes it.
#pragma once

#include <string>

inline constexpr char16_t kRequestIdAttribute[] = u"requestId";

// `document` with `id` on its root ViewData; empty when it is no ViewData document.
std::u16string WithRequestId(const std::u16string& document, const std::u16string& id);
// `document` with attribute `name` = `value` on its root ViewData; empty when it is no ViewData document.
std::u16string WithRootAttribute(const std::u16string& document, const std::u16string& name,
                                 const std::u16string& value);
// The id a document carries on its root ViewData; empty when it carries none or does not load.
std::u16string RequestIdOf(const std::u16string& document);
