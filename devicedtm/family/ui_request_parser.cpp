#include "devicedtm/family/ui_request_parser.h"

#include "com/errors.h"
#include "com/text.h"
#include "xml/dom.h"

UIRequest ParseUIRequest(const std::u16string& code, const std::u16string& request, std::size_t valueCount) {
  xml::Document document;
  document.LoadXml(request);  // a text that does not load leaves an empty document, refused below
  UIRequest parsed;
  parsed.m_values.reserve(valueCount);
  for (std::size_t k = 1; k <= valueCount; ++k) {
    const std::u16string name = u"Attribute" + com::FormatDecimal(static_cast<std::int64_t>(k));
    const xml::Node attribute = document.SelectSingleNode(u"//@" + name);
    if (!attribute) throw ComError{E_POINTER, u"The request has no " + name, {}, {}};
    parsed.m_values.push_back(attribute.Text());
  }
  parsed.m_strCode = code;
  parsed.m_nCode = com::ParseDecimalLenient(code);
  return parsed;
}
