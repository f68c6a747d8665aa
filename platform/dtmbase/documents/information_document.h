// CDTMInformationDocumentImpl: the DTM information document (DTMInformationSchema) that a core's
// information hook fills from its template and the base library hands to the frame as text.
#pragma once

#include <memory>
#include <string>

#include "dtmbase/persistence/device_type.h"
#include "xml/dom.h"

class CDTMInformationDocumentImpl {
 public:
  CDTMInformationDocumentImpl();

  // Parses the template and makes it the document, replacing any earlier one. Not XML:
  // CBaseException 526, and the earlier document stays.
  void LoadTemplate(const std::u16string& text);
  // Sets major and minor of //DtmInfo/FDTVersion; release and build are shown only when not 0.
  void SetFdtVersion(int major, int minor, int release, int build);
  // Sets name, vendor, version and date of //DtmInfo/fdt:VersionInformation (created when missing).
  void SetVersionInformation(const std::u16string& name, const std::u16string& vendor,
                             const std::u16string& version, const std::u16string& date);

  int DeviceTypeCount() const;
  // Binds `deviceType` to the fdt:DtmDeviceType at `index` (0 is the first); false when there is none.
  // Edits through the device type change this document.
  bool GetDeviceType(int index, CDeviceType& deviceType) const;

  std::u16string GetXML() const;
  xml::Document& GetDOM() { return *document_; }

 private:
  xml::Node RequireDtmInfo() const;
  std::shared_ptr<xml::Document> document_;
};
