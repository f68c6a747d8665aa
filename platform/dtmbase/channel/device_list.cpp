/*
 * Parses the request document once and keeps it, along with a node and an entry for each DtmDevice
 * element found. Parse fills both lists in step, SetError marks an entry by its index, and ToXml
 * writes the marks into the kept document, so the answer retains the rest of the request.
 */
#include "dtmbase/channel/device_list.h"

#include "com/errors.h"

namespace {

// An attribute by local name, whatever prefix the writer gave it.
std::u16string AttributeByLocalName(const xml::Node& element, std::u16string_view localName) {
  for (const auto& [name, value] : element.Attributes()) {
    const auto colon = name.find(u':');
    const std::u16string_view local = colon == std::u16string::npos
                                          ? std::u16string_view(name)
                                          : std::u16string_view(name).substr(colon + 1);
    // A declaration such as xmlns:systemTag has the matching local name too, so names starting
    // with xmlns are passed over.
    if (local == localName && name.rfind(u"xmlns", 0) != 0) return value;
  }
  return {};
}

// Descends through other elements at any depth but not into a DtmDevice, so one nested inside
// another gets no entry.
void CollectDevices(const xml::Node& node, std::vector<xml::Node>& devices) {
  for (const xml::Node& child : node.ChildElements()) {
    if (child.LocalName() == u"DtmDevice")
      devices.push_back(child);
    else
      CollectDevices(child, devices);
  }
}

}  // namespace

CDtmDeviceList CDtmDeviceList::Parse(const std::u16string& document) {
  CDtmDeviceList list;
  list.document_ = std::make_unique<xml::Document>();
  xml::ParseError error;
  if (!list.document_->LoadXml(document, &error))
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Device list: " + error.description);
  CollectDevices(list.document_->AsNode(), list.nodes_);
  // Entry i must go on describing node i, because ToXml pairs the two lists by index alone.
  for (const xml::Node& device : list.nodes_) {
    Entry entry;
    entry.systemTag = AttributeByLocalName(device, u"systemTag");
    for (const xml::Node& address : device.ChildElements())
      if (address.LocalName() == u"BusAddress")
        entry.busAddresses.push_back(AttributeByLocalName(address, u"busAddress"));
    list.entries_.push_back(std::move(entry));
  }
  return list;
}

// An index past the list raises std::out_of_range from at() before anything is changed.
void CDtmDeviceList::SetError(std::size_t entry, const std::u16string& description) {
  entries_.at(entry).errorDescription = description;
  entries_.at(entry).errorInfo = true;
}

std::u16string CDtmDeviceList::ToXml() const {
  if (!document_) return {};
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].errorInfo) continue;
    xml::Node node = nodes_[i];
    node.SetAttribute(u"errorDescription", entries_[i].errorDescription);
    node.SetAttribute(u"errorInfo", u"1");
  }
  return document_->Xml();
}
