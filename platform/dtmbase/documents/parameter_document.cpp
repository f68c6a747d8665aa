/*
 * Keeps one FDT parameter document as a DOM and edits it in place. The document starts from the
 * built-in template or from text handed in; FillTemplate then writes the state of its source into
 * DtmDevice and lets the source add its own part at the end, for which PutBusInformation is there.
 * New children of DtmDevice are placed by ReplaceChild, which leaves one element of that name at a
 * fixed place in the order. These edits need a DtmDevice and raise E_POINTER when a loaded
 * document has none.
 */
#include "dtmbase/documents/parameter_document.h"

#include <array>

#include "com/errors.h"
#include "com/hresult.h"
#include "dtmbase/persistence/data_set_state.h"

namespace {

// The parameter document of an instance before its first fill: the parts the base library fills,
// nothing of a core.
constexpr char16_t kTemplate[] =
    u"<?xml version='1.0' ?>"
    u"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    u"<DtmDevice fdt:tag='' fdt:storageState='transient' fdt:dataSetState='default'/>"
    u"</FDT>";

constexpr char16_t kDeviceType[] = u"fdt:DtmDeviceType";
constexpr char16_t kBusInformation[] = u"BusInformation";
constexpr char16_t kChannelReferences[] = u"fdt:ChannelReferences";

// The order of the children of DtmDevice that the document keeps; ExportedVariables stays last.
constexpr std::array<const char16_t*, 4> kChildOrder{kDeviceType, kBusInformation, kChannelReferences,
                                                     u"ExportedVariables"};

// The position of a name in kChildOrder is its rank: fdt:DtmDeviceType is 0, BusInformation 1. A
// name that is not listed gets 4, so known children are inserted ahead of it.
std::size_t Rank(const std::u16string& name) {
  for (std::size_t i = 0; i < kChildOrder.size(); ++i) {
    if (name == kChildOrder[i]) return i;
  }
  return kChildOrder.size();
}

// The literal prefix alone decides: fdt:ChannelReferences gets kFdtNamespace, BusInformation gets
// kNamespace. Bindings declared in the document are not consulted.
std::u16string NamespaceOf(const std::u16string& qualifiedName) {
  return qualifiedName.starts_with(u"fdt:") ? CDTMParameterDocumentImpl::kFdtNamespace
                                            : CDTMParameterDocumentImpl::kNamespace;
}

// Removes every child named `name` and inserts one new empty one at its place in the order.
xml::Node ReplaceChild(xml::Node device, const std::u16string& name) {
  // Every match goes, so a loaded document with duplicates ends up with a single element.
  for (const xml::Node& child : device.ChildElements()) {
    if (child.Name() == name) device.RemoveChild(child);
  }
  const std::size_t rank = Rank(name);
  // The first child of a higher rank marks the place. With fdt:DtmDeviceType (0) and
  // fdt:ChannelReferences (2) present, a new BusInformation (1) goes before the references.
  for (const xml::Node& child : device.ChildElements()) {
    if (Rank(child.Name()) > rank) return device.InsertElementBefore(name, child, NamespaceOf(name));
  }
  return device.AppendElement(name, NamespaceOf(name));
}

// Name and value must both match, so a prefix bound to another namespace in the source is still
// copied.
bool IsDocumentBinding(const std::u16string& attribute, const std::u16string& value) {
  return (attribute == u"xmlns" && value == CDTMParameterDocumentImpl::kNamespace) ||
         (attribute == u"xmlns:fdt" && value == CDTMParameterDocumentImpl::kFdtNamespace);
}

// Copies the attributes and child elements of `source` (another document) into `target`. The
// namespace bindings the parameter document already has are not repeated.
void CopyContent(xml::Node target, const xml::Node& source) {
  for (const auto& [name, value] : source.Attributes()) {
    if (!IsDocumentBinding(name, value)) target.SetAttribute(name, value);
  }
  for (const xml::Node& child : source.ChildElements()) target.AppendCopy(child);
}

}  // namespace

CDTMParameterDocumentImpl::CDTMParameterDocumentImpl() {
  document_.LoadXml(kTemplate);
}

void CDTMParameterDocumentImpl::LoadXml(const std::u16string& text) {
  // Parsing goes into a local document, which is moved into the member only after it succeeded.
  xml::Document document;
  xml::ParseError error;
  if (!document.LoadXml(text, &error)) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Parameter document is not XML: " + error.description);
  }
  document_ = std::move(document);
}

void CDTMParameterDocumentImpl::FillTemplate(IParameterDocumentSource& source) {
  // Looked up before the source is asked for anything, so a document without DtmDevice fails
  // before it is changed.
  xml::Node device = RequireDtmDevice();
  device.SetAttribute(u"fdt:tag", source.GetTag());
  device.SetAttribute(u"fdt:storageState", source.IsDataSetDirty() ? u"transient" : u"persistent");
  device.SetAttribute(u"fdt:dataSetState", DataSetStateWord(source.GetDataSetState()));

  const CDeviceType deviceType = source.GetDeviceType();
  // Without a device type the old element has to go too, or the document would go on describing
  // the previous one.
  if (deviceType.IsEmpty()) {
    for (const xml::Node& child : device.ChildElements()) {
      if (child.Name() == kDeviceType) device.RemoveChild(child);
    }
  } else {
    CopyContent(ReplaceChild(device, kDeviceType), deviceType.GetElement());
  }

  const std::vector<std::u16string> channels = source.GetChannelIds();
  xml::Node references = ReplaceChild(device, kChannelReferences);
  // With no channels the fresh element is taken out again, so the document carries no empty list
  // and no ids from an earlier fill.
  if (channels.empty()) {
    device.RemoveChild(references);
  } else {
    for (const std::u16string& id : channels) {
      references.AppendElement(u"fdt:ChannelReference", kFdtNamespace).SetAttribute(u"idref", id);
    }
  }

  // The source gets this document itself and runs after the refresh, so it sees the current tag,
  // states and channels.
  source.GetParameters(*this);
}

void CDTMParameterDocumentImpl::PutBusInformation(const CMasterSlaveBusInfo& busInformation) {
  // The text is parsed before the document is touched, so a failure here leaves the existing
  // BusInformation in place.
  xml::Document text;
  xml::ParseError error;
  if (!text.LoadXml(busInformation.SaveToString(), &error)) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Bus information is not XML: " + error.description);
  }
  CopyContent(ReplaceChild(RequireDtmDevice(), kBusInformation), text.DocumentElement());
}

void CDTMParameterDocumentImpl::TakeBusInformation(CMasterSlaveBusInfo& busInformation) const {
  // Parse receives the text of the whole document, not only the BusInformation element.
  busInformation.Parse(document_.Xml());
}

// A missing tag and an empty one look the same here; callers that must tell them apart use
// FindTag.
std::u16string CDTMParameterDocumentImpl::GetTag() const {
  return FindTag().value_or(std::u16string());
}

std::optional<std::u16string> CDTMParameterDocumentImpl::FindTag() const {
  const xml::Node tag = document_.SelectSingleNode(u"//FDT/DtmDevice/@fdt:tag");
  if (!tag) return std::nullopt;
  return tag.Text();
}

xml::Node CDTMParameterDocumentImpl::RequireDtmDevice() const {
  // Matches a DtmDevice at any depth; when there are several, the last one selected is edited.
  const std::vector<xml::Node> devices = document_.SelectNodes(u"//DtmDevice");
  if (devices.empty()) throw ComError{E_POINTER, u"The parameter document has no DtmDevice", {}, {}};
  return devices.back();
}
