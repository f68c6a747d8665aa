/*
 * Builds an information document from an XML template: LoadTemplate supplies the text, the setters
 * edit it in place and GetXML writes it out. The setters work on the DtmInfo element and raise
 * ERR_INVALID_XPATH without one, so a template has to be loaded before they are called.
 */
#include "dtmbase/documents/information_document.h"

#include "com/errors.h"
#include "com/text.h"
#include "dtmbase/persistence/version_information.h"

CDTMInformationDocumentImpl::CDTMInformationDocumentImpl() : document_(std::make_shared<xml::Document>()) {}

void CDTMInformationDocumentImpl::LoadTemplate(const std::u16string& text) {
  // A fresh document: device types bound to the earlier one keep theirs alive.
  auto document = std::make_shared<xml::Document>();
  xml::ParseError error;
  if (!document->LoadXml(text, &error)) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Information template is not XML: " + error.description);
  }
  // Replaced only after the parse succeeded, so a template that is not XML leaves the current
  // document as it was.
  document_ = std::move(document);
}

void CDTMInformationDocumentImpl::SetFdtVersion(int major, int minor, int release, int build) {
  xml::Node dtmInfo = RequireDtmInfo();
  xml::Node version = dtmInfo.FirstChildElement(u"FDTVersion");
  // A version element already present is reused, so repeated calls do not add a second. A new one
  // goes ahead of the existing children; with no child to insert before, it is appended.
  if (!version) {
    const std::vector<xml::Node> children = dtmInfo.ChildElements();
    version = children.empty() ? dtmInfo.AppendElement(u"FDTVersion")
                               : dtmInfo.InsertElementBefore(u"FDTVersion", children.front());
  }
  version.SetAttribute(u"major", com::FormatDecimal(major));
  version.SetAttribute(u"minor", com::FormatDecimal(minor));
  // Release and build appear only when they say something: 1.2.0.0 is written as major 1, minor 2.
  for (const auto& [name, value] : {std::pair{u"release", release}, std::pair{u"build", build}}) {
    if (value != 0) {
      version.SetAttribute(name, com::FormatDecimal(value));
    } else {
      version.RemoveAttribute(name);
    }
  }
}

void CDTMInformationDocumentImpl::SetVersionInformation(const std::u16string& name,
                                                        const std::u16string& vendor,
                                                        const std::u16string& version,
                                                        const std::u16string& date) {
  ::SetVersionInformation(RequireDtmInfo(), name, vendor, version, date);
}

int CDTMInformationDocumentImpl::DeviceTypeCount() const {
  return static_cast<int>(document_->SelectNodes(u"//fdt:DtmDeviceType").size());
}

// Uses the query of DeviceTypeCount, so valid indexes run from 0 to that count less one. For any
// other index deviceType stays untouched.
bool CDTMInformationDocumentImpl::GetDeviceType(int index, CDeviceType& deviceType) const {
  const std::vector<xml::Node> deviceTypes = document_->SelectNodes(u"//fdt:DtmDeviceType");
  if (index < 0 || static_cast<std::size_t>(index) >= deviceTypes.size()) return false;
  deviceType = CDeviceType(document_, deviceTypes[static_cast<std::size_t>(index)]);
  return true;
}

std::u16string CDTMInformationDocumentImpl::GetXML() const {
  return document_->Xml();
}

// A freshly constructed object holds an empty document and raises here, before a setter can touch
// a null node.
xml::Node CDTMInformationDocumentImpl::RequireDtmInfo() const {
  xml::Node dtmInfo = document_->SelectSingleNode(u"//DtmInfo");
  if (!dtmInfo) THROW_BASE_EXCEPTION(ERR_INVALID_XPATH, u"The information document has no DtmInfo");
  return dtmInfo;
}
