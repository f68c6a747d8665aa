// A device DTM's bus address is its channel's to give: one station per address on a line. An import
// that would move the DTM asks the channel it is placed under, through the channel's own road for
// the frame (SetChildrenAddresses, with the DTM itself as the one entry); the channel refuses an
// address another child or the master holds, and sets one it consents to itself, under its own lock,
// so no request of the frame's slips between its consent and the write.
#pragma once

#include <cstdint>

#include "com/object.h"
#include "devicedtm/family/data_set_exchange.h"
#include "fdt/communication.h"

class IContainerServices;

// Asks the channel `dtm` is placed under for `address`: the channel its communication is set to, or,
// while none is set (not yet, or no more), the one the frame's topology places it below. The
// channel's write of the address reaches the DTM as an import within the ask, and is answered kTakeIt.
AddressAnswer AskChannelForAddress(IContainerServices& dtm,
                                   const com::ComPtr<fdt::IFdtCommunication>& communication,
                                   std::uint8_t address);
