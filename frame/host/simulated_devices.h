// The devices the frame can put on its simulated bus, by DTM library, and the trace of what the bus
// sees. Until a communication DTM stands between them, a device DTM at the top of a project talks to
// this bus through the simulator's channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frame/host/console.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/bus/simulated_slave.h"

namespace frame {

// "KRN40DTM" for "KRN40DTM.DTMCore.1" (and for "krn40dtm.dtmcore.1": a simulated library is matched
// without regard to case, as the registry matches ProgIDs, and answered in its own spelling).
std::u16string LibraryOfProgId(const std::u16string& progId);
// The device a DTM library serves, as the bus holds it; nullopt when none is simulated.
std::optional<sim::CSimulatedSlave> SimulatedDeviceFor(const std::u16string& progId);

// The DTM libraries whose devices the simulator has, in a fixed order ("KRN40DTM", ...).
std::vector<std::u16string> SimulatedLibraries();

// "read  address 3 slot 1 index 16: 0A1B" (and the bus status when it is not Ok).
std::string TraceLine(const sim::AccessRecord& record);

// "live list: address 3 ident 0A7A, address 4 ident 0C7B" (or "live list: empty").
std::string LiveListTraceLine(const std::vector<sim::LiveEntry>& entries);

// Prints every access and every live-list query of the bus as "trace: ..." on the console the
// moment it happens.
void TraceAccesses(sim::CSimulatedBus& bus, Console& console);

}  // namespace frame
