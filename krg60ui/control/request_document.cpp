/*
 * Builds a request in two steps: an array prefilled with "None" takes the caller's values, then
 * becomes the attributes of one XML element.
 */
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
  // Names count from 1 and the array from 0: attributes[0] goes out as Attribute1, attributes[35]
  // as Attribute36.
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

}  // namespace krg60ui
