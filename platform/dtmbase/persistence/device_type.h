// CDeviceType: an fdt:DtmDeviceType element, either a document of its own (the device type of an
// instance, loaded from its text) or bound to an element of another document (the information
// document), which it then edits in place.
#pragma once

#include <memory>
#include <string>

#include "xml/dom.h"

class CDeviceType {
 public:
  // Communication types of AddBusCategory.
  enum CommunicationType { kSupported = 0, kRequired = 1, kSupportedAndRequired = 2 };

  CDeviceType() = default;  // no element; dirty
  // Bound to `element` of `document`, which the device type keeps alive.
  CDeviceType(std::shared_ptr<xml::Document> document, xml::Node element);

  // Copies share the element, as two references to one object do. Clone() makes an independent copy.
  CDeviceType Clone() const;

  // Parses the text as a document of its own and takes its //fdt:DtmDeviceType; clears the flag.
  // Not XML or no such element: CBaseException 526, and nothing changes.
  void LoadFromXML(const std::u16string& text);
  // The element as a text that parses alone (xmlns:fdt declared on it). No element: 528.
  std::u16string WriteToXML() const;
  bool IsEmpty() const { return element_.IsNull(); }
  xml::Node GetElement() const { return element_; }

  // name of fdt:VersionInformation; "" when missing.
  std::u16string GetVerInfo_Name() const;
  // Sets name, vendor, version and date of fdt:VersionInformation, creating it when missing.
  void SetVersionInfo(const std::u16string& name, const std::u16string& vendor, const std::u16string& version,
                      const std::u16string& date);
  // Appends an fdt:BusCategory (with busCategoryName when `name` is not empty) and its
  // fdt:CommunicationTypeEntry elements to fdt:BusCategories, creating that when missing.
  void AddBusCategory(const std::u16string& category, const std::u16string& name, CommunicationType type);

  bool IsDirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

 private:
  // Raises 528 while there is no element to edit.
  xml::Node RequireElement() const;
  std::shared_ptr<xml::Document> document_;
  xml::Node element_;
  bool dirty_ = true;
};
