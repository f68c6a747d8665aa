// CDTMParameterDocumentImpl: the FDT parameter document (DTMParameterSchema) of a DTM instance, kept
// for the instance and refreshed for every GetParameters; the same class holds a document that the
// frame hands in with SetParameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dtmbase/persistence/bus_information.h"
#include "dtmbase/persistence/device_type.h"
#include "xml/dom.h"

class CDTMParameterDocumentImpl;

// What FillTemplate takes from its DTM. CDTMBase implements it.
class IParameterDocumentSource {
 public:
  virtual ~IParameterDocumentSource() = default;
  virtual std::u16string GetTag() = 0;  // hook slot 9
  virtual std::uint32_t GetDataSetState() = 0;
  // Whether the data set changed since it was last stored (the storage state).
  virtual bool IsDataSetDirty() = 0;
  virtual CDeviceType GetDeviceType() = 0;  // empty while the instance has none
  virtual std::vector<std::u16string> GetChannelIds() = 0;
  // Hook slot 16: the core writes its part (bus information, exported variables).
  virtual void GetParameters(CDTMParameterDocumentImpl& document) = 0;
};

class CDTMParameterDocumentImpl {
 public:
  static constexpr char16_t kNamespace[] = u"x-schema:DTMParameterSchema.xml";
  static constexpr char16_t kFdtNamespace[] = u"x-schema:FDTDataTypesSchema.xml";

  // Loaded from the template: an FDT root in the DTMParameterSchema default namespace with
  // xmlns:fdt, one DtmDevice and no ExportedVariables.
  CDTMParameterDocumentImpl();

  // Replaces the document by the text (SetParameters). Not XML: CBaseException 526, and the document
  // stays as it was.
  void LoadXml(const std::u16string& text);

  // Refreshes the tag, the storage and data-set states, the device type and the channel references,
  // then calls the source's GetParameters (slot 16) last.
  void FillTemplate(IParameterDocumentSource& source);

  // Replaces the BusInformation element of DtmDevice, or inserts it when there is none.
  void PutBusInformation(const CMasterSlaveBusInfo& busInformation);
  // Lets the bus information take the document's BusInformation (CMasterSlaveBusInfo::Parse).
  void TakeBusInformation(CMasterSlaveBusInfo& busInformation) const;
  // //FDT/DtmDevice/@fdt:tag, "" when missing.
  std::u16string GetTag() const;
  // The same, nullopt when the document carries no tag (an import that leaves the tag as it is).
  std::optional<std::u16string> FindTag() const;

  xml::Document& GetDOM() { return document_; }
  const xml::Document& GetDOM() const { return document_; }
  std::u16string GetXML() const { return document_.Xml(); }

 private:
  // Raises E_POINTER as a ComError when the document has no DtmDevice.
  xml::Node RequireDtmDevice() const;
  xml::Document document_;
};
