// Where the frame places a DTM, read from the frame's topology when it is needed: the frame knows its
// DTMs before it announces any to a channel, and after a DTM's communication is released.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "fdt/channel_services.h"

class IContainerServices;

// The system tags of the DTMs the frame places below the DTM; nullopt when the frame offers no
// topology or does not know the DTM.
std::optional<std::vector<std::u16string>> ChildrenInTopology(IContainerServices& owner);

// The channel the frame places the DTM below, when that channel has a say on its children; null when
// the frame offers no topology, places the DTM on its own bus, or the channel has no say.
com::ComPtr<fdt::IFdtChannelSubTopology> ParentChannelInTopology(IContainerServices& owner);
