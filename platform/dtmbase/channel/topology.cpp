/*
 * Answers questions about a DTM's neighbours by asking the frame's topology on each call and
 * storing nothing. A missing topology or a failed query gives an empty result, not an exception.
 */
#include "dtmbase/channel/topology.h"

#include "dtmbase/notification.h"
#include "fdt/channel.h"
#include "fdt/dtm.h"
#include "fdt/topology_nodes.h"

namespace {

com::ComPtr<fdt::IFdtTopology> FrameTopology(IContainerServices& owner) {
  return owner.GetFdtContainer().As<fdt::IFdtTopology>();
}

}  // namespace

std::optional<std::vector<std::u16string>> ChildrenInTopology(IContainerServices& owner) {
  const auto topology = FrameTopology(owner);
  std::u16string nodes;
  // Kept apart from an empty vector, which means the query succeeded and listed no children.
  if (!topology || FAILED(topology->GetChildNodes(owner.GetSystemTag(), &nodes))) return std::nullopt;
  std::vector<std::u16string> children;
  for (const fdt::TopologyNode& node : fdt::ParseTopologyNodes(nodes)) children.push_back(node.systemTag);
  return children;
}

com::ComPtr<fdt::IFdtChannelSubTopology> ParentChannelInTopology(IContainerServices& owner) {
  const auto topology = FrameTopology(owner);
  std::u16string nodes;
  if (!topology || FAILED(topology->GetParentNodes(owner.GetSystemTag(), &nodes))) return {};
  const std::vector<fdt::TopologyNode> parents = fdt::ParseTopologyNodes(nodes);
  if (parents.empty()) return {};
  fdt::IDtm* found = nullptr;
  if (FAILED(topology->GetDtmForSystemTag(parents.front().systemTag, &found)) || !found) return {};
  const auto parent = com::ComPtr<fdt::IDtm>::Attach(found).As<fdt::IDtmChannel>();
  std::vector<com::ComPtr<fdt::IFdtChannel>> channels;
  if (!parent || FAILED(parent->GetChannels(&channels))) return {};
  // A parent node without a channel path takes the first channel. Otherwise the path must match
  // exactly: with channels A and B and the path B, A is passed over.
  for (const auto& channel : channels) {
    std::u16string path;
    const bool named =
        parents.front().channelPath.empty() ||
        (channel && SUCCEEDED(channel->GetChannelPath(&path)) && path == parents.front().channelPath);
    // The search ends at the first match, even when that channel lacks the interface and the
    // result is null.
    if (named) return channel.As<fdt::IFdtChannelSubTopology>();
  }
  return {};
}
