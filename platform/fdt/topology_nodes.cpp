/*
 * Converts topology nodes to an FDT device list and back, with both directions using the same
 * element and attribute names.
 */
#include "fdt/topology_nodes.h"

#include "xml/dom.h"

namespace fdt {

std::u16string TopologyNodesDocument(const std::vector<TopologyNode>& nodes) {
  xml::Document document;
  document.LoadXml(u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDeviceList/></FDT>");
  xml::Node list = document.SelectSingleNode(u"//DtmDeviceList");
  for (const TopologyNode& node : nodes) {
    xml::Node device = list.AppendElement(u"DtmDevice");
    device.SetAttribute(u"fdt:systemTag", node.systemTag);
    // The attribute is left out for an unnamed channel, and the parser turns its absence back into
    // an empty path.
    if (!node.channelPath.empty()) device.SetAttribute(u"fdt:channelPath", node.channelPath);
  }
  return document.Xml();
}

std::vector<TopologyNode> ParseTopologyNodes(const std::u16string& text) {
  std::vector<TopologyNode> nodes;
  xml::Document document;
  if (text.empty() || !document.LoadXml(text)) return nodes;
  // The search matches devices at every depth; one without a system tag is dropped, as nothing
  // would identify it.
  for (const xml::Node& device : document.SelectNodes(u"//DtmDevice")) {
    const auto tag = device.GetAttribute(u"fdt:systemTag");
    if (tag && !tag->empty()) nodes.push_back({*tag, device.GetAttribute(u"fdt:channelPath").value_or(u"")});
  }
  return nodes;
}

}  // namespace fdt
