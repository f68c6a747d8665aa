#include "krg60ui/control/request_document.h"

#include "com/text.h"
#include "xml/dom.h"

namespace krg60ui {

Attributes NoneAttributes() {
  Attributes attributes;
  attributes.fill(u"None");
  return attributes;
}

std::u16string DocXML(const Attributes& attributes) {
  xml::Document document;
  xml::Node controlData = document.CreateRoot(u"ViewData").AppendElement(u"ControlData");
  for (int n = 0; n < kAttributeCount; ++n)
    controlData.SetAttribute(u"Attribute" + com::FormatDecimal(n + 1),
                             attributes[static_cast<std::size_t>(n)]);
  return document.Xml();
}

std::u16string ReadRequest(const std::u16string& attribute1) {
  Attributes attributes = NoneAttributes();
  attributes[0] = attribute1;
  return DocXML(attributes);
}

std::u16string WithRequestId(const std::u16string& document, const std::u16string& id) {
  xml::Document parsed;
  if (!parsed.LoadXml(document)) return {};
  xml::Node root = parsed.DocumentElement();
  if (!root || root.Name() != u"ViewData") return {};
  root.SetAttribute(kRequestIdAttribute, id);
  return parsed.Xml();
}

std::u16string RequestIdOf(const std::u16string& answer) {
  xml::Document parsed;
  if (!parsed.LoadXml(answer)) return {};
  const xml::Node id = parsed.SelectSingleNode(u"/ViewData/@" + std::u16string(kRequestIdAttribute));
  return id ? id.Text() : std::u16string();
}

}  // namespace krg60ui
