/*
 * Wraps one fdt:DtmDeviceType element together with the document it lives in. Loading replaces
 * both and clears the dirty flag; the editing methods change the element in place and set the
 * flag. Writing and editing go through RequireElement, which raises while no device type is
 * loaded.
 */
#include "dtmbase/persistence/device_type.h"

#include <array>

#include "com/errors.h"
#include "com/hresult.h"
#include "dtmbase/persistence/version_information.h"

namespace {

constexpr char16_t kFdtNamespace[] = u"x-schema:FDTDataTypesSchema.xml";

// Returns the existing child when there is one, so repeated calls share a single container
// element.
xml::Node FirstChildOrAppend(xml::Node parent, const std::u16string& name) {
  if (xml::Node child = parent.FirstChildElement(name)) return child;
  return parent.AppendElement(name, kFdtNamespace);
}

}  // namespace

CDeviceType::CDeviceType(std::shared_ptr<xml::Document> document, xml::Node element)
    : document_(std::move(document)), element_(element) {}

CDeviceType CDeviceType::Clone() const {
  CDeviceType copy;
  // Going through text gives the copy a document of its own, so edits to one do not show in the
  // other. The load clears the copy's flag, which is why dirty_ is taken over afterwards.
  if (!IsEmpty()) copy.LoadFromXML(WriteToXML());
  copy.dirty_ = dirty_;
  return copy;
}

void CDeviceType::LoadFromXML(const std::u16string& text) {
  auto document = std::make_shared<xml::Document>();
  xml::ParseError error;
  if (!document->LoadXml(text, &error)) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Device type is not XML: " + error.description);
  }
  xml::Node element = document->SelectSingleNode(u"//fdt:DtmDeviceType");
  if (!element) THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"No fdt:DtmDeviceType in the device type");
  // Reached only after parsing and the search succeeded, so a failed load keeps the earlier device
  // type. The element belongs to this document, so the two must be replaced together.
  document_ = std::move(document);
  element_ = element;
  dirty_ = false;
}

std::u16string CDeviceType::WriteToXML() const {
  return RequireElement().Xml();
}

std::u16string CDeviceType::GetVerInfo_Name() const {
  xml::Node info = element_.FirstChildElement(u"fdt:VersionInformation");
  return info.GetAttribute(u"name").value_or(u"");
}

void CDeviceType::SetVersionInfo(const std::u16string& name, const std::u16string& vendor,
                                 const std::u16string& version, const std::u16string& date) {
  ::SetVersionInformation(RequireElement(), name, vendor, version, date);
  dirty_ = true;
}

void CDeviceType::AddBusCategory(const std::u16string& category, const std::u16string& name,
                                 CommunicationType type) {
  // The type selects the row, and nullptr fills an unused second place; the last row writes two
  // entries, "supported" and then "required".
  static constexpr std::array<std::array<const char16_t*, 2>, 3> kEntries{{
      {u"supported", nullptr},
      {u"required", nullptr},
      {u"supported", u"required"},
  }};
  // Checked before the tree is touched, since the type indexes the table and a refusal must leave
  // no half-built category.
  if (type < kSupported || type > kSupportedAndRequired) {
    throw ComError{E_INVALIDARG, u"Unknown communication type", {}, {}};
  }
  xml::Node categories = FirstChildOrAppend(RequireElement(), u"fdt:BusCategories");
  // A new element is appended on each call, so adding the same category twice gives two elements.
  xml::Node busCategory = categories.AppendElement(u"fdt:BusCategory", kFdtNamespace);
  busCategory.SetAttribute(u"busCategory", category);
  if (!name.empty()) busCategory.SetAttribute(u"busCategoryName", name);
  for (const char16_t* entry : kEntries[type]) {
    if (entry)
      busCategory.AppendElement(u"fdt:CommunicationTypeEntry", kFdtNamespace)
          .SetAttribute(u"communicationType", entry);
  }
  dirty_ = true;
}

xml::Node CDeviceType::RequireElement() const {
  if (IsEmpty()) THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"No device type");
  return element_;
}
