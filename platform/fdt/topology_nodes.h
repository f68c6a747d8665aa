// The nodes a frame's topology answers with (IFdtTopology GetParentNodes and GetChildNodes): an FDT
// document holding a DtmDeviceList with one DtmDevice per DTM, its system tag in fdt:systemTag and
// the path of the channel the child is placed below in fdt:channelPath.
#pragma once

#include <string>
#include <vector>

namespace fdt {

struct TopologyNode {
  std::u16string systemTag;
  std::u16string channelPath;  // empty when the frame does not name the channel
};

std::u16string TopologyNodesDocument(const std::vector<TopologyNode>& nodes);
// The nodes of such a document; a text that is none holds no node.
std::vector<TopologyNode> ParseTopologyNodes(const std::u16string& document);

}  // namespace fdt
