// The layout `project new` gives its DTMs: communication DTMs at the top, device DTMs under the channel
// of the first communication DTM when the project holds one, each at the bus address given with its
// ProgID ("KRN40DTM.DTMCore.1@7") or at the next free address from 3 to 125, never at the
// master's own address.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame/host/frame_host.h"

namespace frame {

struct NewDtm {
  std::u16string progId;
  std::optional<int> busAddress;
};

// Reads "ProgID" and "ProgID@ADDRESS"; throws UsageError for an unregistered ProgID, an address that
// is no number from 1 to 125, an address given twice, an address with no communication DTM to
// serve it, or two device DTMs with no communication DTM (both would be at address 0 of the frame's
// channel).
std::vector<NewDtm> ParseNewDtms(const std::vector<std::string>& arguments);

// The bus address of each device, in order: the one given, else the next free one from 3 to 125;
// the master's own address is never given to a device. Throws UsageError for a device given the
// master's address, and when no free address is left.
std::vector<int> AssignBusAddresses(const std::vector<std::optional<int>>& given, int masterAddress);

// Creates the DTMs in the layout above; answers a "created" line for each, with its place, for the
// command to say once the project is saved.
std::vector<std::string> CreateProjectDtms(CFrameHost& host, const std::vector<NewDtm>& dtms);

// Opens the DTMs of a project read from `path` in `host`; a failure names the file.
void OpenLoadedProject(CFrameHost& host, const Project& project, const std::string& path);

// Checks a loaded project's bus addresses, with its DTMs open in `host`: the file's busAddress of each
// DTM is the one its data set holds, a device under a communication DTM's channel has one from
// 1 to 125 that is not the master's own, as `project new` gives, and no two device DTMs of the project
// have one address, at its top (on the frame's channel) or under any line: the frame simulates one bus
// for them all. Throws FrameError naming the file, the DTMs and the addresses.
void CheckBusAddresses(CFrameHost& host, const Project& project, const std::string& path);

}  // namespace frame
