/*
 * Finds or creates the version element under a parent and overwrites its four attributes, so a
 * repeated call updates the same element instead of adding a second.
 */
#include "dtmbase/persistence/version_information.h"

namespace {
constexpr char16_t kElement[] = u"fdt:VersionInformation";
constexpr char16_t kFdtNamespace[] = u"x-schema:FDTDataTypesSchema.xml";
}  // namespace

void SetVersionInformation(xml::Node parent, const std::u16string& name, const std::u16string& vendor,
                           const std::u16string& version, const std::u16string& date) {
  xml::Node info = parent.FirstChildElement(kElement);
  if (!info) {
    const std::vector<xml::Node> children = parent.ChildElements();
    info = children.empty() ? parent.AppendElement(kElement, kFdtNamespace)
                            : parent.InsertElementBefore(kElement, children.front(), kFdtNamespace);
  }
  // FDT documents write the attributes in this order.
  for (const char16_t* attribute : {u"name", u"version", u"vendor", u"date"}) {
    // Only a missing attribute is created here, empty, so that the order of creation is this
    // list's and not that of the assignments below, which set vendor before version.
    if (!info.GetAttribute(attribute)) info.SetAttribute(attribute, u"");
  }
  info.SetAttribute(u"name", name);
  info.SetAttribute(u"vendor", vendor);
  info.SetAttribute(u"version", version);
  info.SetAttribute(u"date", date);
}
