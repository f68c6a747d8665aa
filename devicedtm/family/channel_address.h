// A device DTM's bus address is its channel's to give: one station per address on a line. An import
// that would move the DTM asks the channel it is placed under, through the channel's own road for
// the frame (SetChildrenAddresses, with the DTM itself as the one entry), and the channel refuses an
// address another child or the master holds.
#pragma once

#include <cstdint>
#include <string>

namespace fdt {
class IFdtChannelSubTopology;
}

// Asks `channel` to set the bus address of the DTM `systemTag`. Why it was refused (the channel's own
// words); empty when it was set.
std::u16string AskChannelForAddress(fdt::IFdtChannelSubTopology& channel, const std::u16string& systemTag,
                                    std::uint8_t address);
