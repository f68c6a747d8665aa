/*
 * Lays out the DTMs of a new project on the bus and holds a project read from a file to the same
 * address rules. ParseNewDtms refuses what the arguments alone can show. CreateProjectDtms then
 * creates the communication DTMs, takes the master address from the first, and has
 * AssignBusAddresses settle the device addresses before it creates a device. For a stored project,
 * OpenLoadedProject must come before CheckBusAddresses, which compares the file's entries with the
 * instances open in the same host. Bad arguments throw UsageError, a bad project file FrameError
 * with its path.
 */
#include "frame/app/project_layout.h"

#include <map>
#include <set>

#include "com/registry.h"
#include "com/text.h"
#include "frame/app/command_support.h"
#include "frame/host/dtm_catalog.h"
#include "frame/host/frame_error.h"

namespace frame {
namespace {

// Only automatic addresses start here; 1 and 2 can still be given by hand.
constexpr int kFirstCountedAddress = 3;
constexpr int kHighestAddress = 125;

// A ProgID that is not registered answers false, so callers that test only this treat it as a
// device DTM.
bool IsCommunicationDtm(const std::u16string& progId) {
  const auto entry = com::Registry().FindByProgId(progId);
  return entry && !IsDeviceDtm(*entry);
}

}  // namespace

// Works in two passes, because a communication DTM may stand after the devices it serves: whether
// an address is allowed is known only once all arguments are read.
std::vector<NewDtm> ParseNewDtms(const std::vector<std::string>& arguments) {
  std::vector<NewDtm> dtms;
  std::set<int> given;
  bool communication = false;
  for (const std::string& argument : arguments) {
    // Without an @ the position is npos, and substr then takes the whole argument as the ProgID.
    const std::size_t at = argument.find('@');
    NewDtm dtm{com::FromUtf8(argument.substr(0, at)), std::nullopt};
    RequireRegistered(dtm.progId);
    if (at != std::string::npos) {
      const auto address =
          com::ParseDecimalStrict(com::FromUtf8(argument.substr(at + 1)), 1, kHighestAddress);
      if (!address)
        throw UsageError("'" + argument + "': the bus address after @ must be a number from 1 to " +
                         std::to_string(kHighestAddress));
      // The insert fails for an address already seen, which catches a duplicate whatever the two
      // ProgIDs are.
      if (!given.insert(static_cast<int>(*address)).second)
        throw UsageError("bus address " + std::to_string(*address) + " is given to two DTMs");
      dtm.busAddress = static_cast<int>(*address);
    }
    communication = communication || IsCommunicationDtm(dtm.progId);
    dtms.push_back(std::move(dtm));
  }
  std::vector<std::u16string> topDevices;
  for (const NewDtm& dtm : dtms) {
    // Refuses an address in two cases: the project has no communication DTM at all, or the address
    // was given to a communication DTM itself.
    if (dtm.busAddress && (!communication || IsCommunicationDtm(dtm.progId)))
      throw UsageError(Narrow(dtm.progId) + "@" + std::to_string(*dtm.busAddress) +
                       ": a bus address goes with a device DTM under a communication DTM of the project");
    if (!communication) topDevices.push_back(dtm.progId);
  }
  // Without a communication DTM every device DTM goes on the frame's channel at the address a new
  // instance has: two would share one device.
  if (topDevices.size() > 1)
    throw UsageError("the device DTMs " + Narrow(topDevices[0]) + " and " + Narrow(topDevices[1]) +
                     " would both be at bus address 0 of the frame's simulated channel, one device for "
                     "two DTMs; give a communication DTM first (QuillonDTM.DTMCore.1) to place each at "
                     "its own address");
  return dtms;
}

// Reserves the given addresses first, so an automatic one cannot take a number that a later device
// asks for. With the master at 2 and the devices none, 3, none, the result is 4, 3, 5.
std::vector<int> AssignBusAddresses(const std::vector<std::optional<int>>& given, int masterAddress) {
  std::set<int> taken{masterAddress};
  for (const std::optional<int>& address : given) {
    if (!address) continue;
    if (*address == masterAddress)
      throw UsageError(
          "bus address " + std::to_string(masterAddress) +
          " is the master's own (the communication DTM's QuillonAdd); give a device another one");
    taken.insert(*address);
  }
  std::vector<int> addresses;
  // Moves only upward across the devices, so each search resumes where the last one ended.
  int next = kFirstCountedAddress;
  for (const std::optional<int>& address : given) {
    if (address) {
      addresses.push_back(*address);
      continue;
    }
    while (next <= kHighestAddress && taken.contains(next)) ++next;
    // The list so far holds one address per earlier device, so its size plus one is this device's
    // position counted from 1.
    if (next > kHighestAddress)
      throw UsageError("no free bus address from " + std::to_string(kFirstCountedAddress) + " to " +
                       std::to_string(kHighestAddress) + " is left for device " +
                       std::to_string(addresses.size() + 1) + " (the master has " +
                       std::to_string(masterAddress) + "); nothing is written");
    taken.insert(next);
    addresses.push_back(next);
  }
  return addresses;
}

// Creates the communication DTMs in a first round, since a device needs its parent at creation.
// Devices go under the first of them; further ones get none here. The master pointer is used after
// more CreateNew calls, so the host must keep its instances in place.
std::vector<std::string> CreateProjectDtms(CFrameHost& host, const std::vector<NewDtm>& dtms) {
  std::vector<std::string> created;
  DtmInstance* master = nullptr;
  for (const NewDtm& dtm : dtms) {
    if (!IsCommunicationDtm(dtm.progId)) continue;
    DtmInstance& instance = host.CreateNew(dtm.progId);
    if (!master) master = &instance;
    created.push_back("created " + instance.Label() + ", tag '" + Narrow(instance.entry.tag) + "'");
  }
  // Filled in step with given, so position n means the same device in devices, given and
  // addresses.
  std::vector<const NewDtm*> devices;
  std::vector<std::optional<int>> given;
  for (const NewDtm& dtm : dtms) {
    if (IsCommunicationDtm(dtm.progId)) continue;
    devices.push_back(&dtm);
    given.push_back(dtm.busAddress);
  }
  // Every address is settled before the first device is created: a project the bus cannot hold is
  // refused whole.
  const std::vector<int> addresses =
      master ? AssignBusAddresses(given, MasterAddressOf(*master)) : std::vector<int>{};
  // Without a master the address list is empty; it is indexed only where a master exists, and the
  // device is created with a null parent.
  for (std::size_t n = 0; n < devices.size(); ++n) {
    DtmInstance& instance = host.CreateNew(devices[n]->progId, master);
    std::string place;
    if (master) {
      host.SetBusAddress(instance, addresses[n]);
      place = ", under " + master->Label() + " channel '" + Narrow(instance.entry.parentChannel) +
              "', bus address " + std::to_string(addresses[n]);
    }
    created.push_back("created " + instance.Label() + ", tag '" + Narrow(instance.entry.tag) + "'" + place);
  }
  return created;
}

void OpenLoadedProject(CFrameHost& host, const Project& project, const std::string& path) {
  try {
    host.OpenProject(project);
  } catch (const FrameError& e) {
    // Only a FrameError gets the file name added; other exceptions pass through unchanged.
    throw FrameError("project file '" + path + "': " + e.what());
  }
}

void CheckBusAddresses(CFrameHost& host, const Project& project, const std::string& path) {
  // Always throws, so the code after each call can rely on the refused condition being false, and
  // the first breach found is the one reported.
  const auto refuse = [&path](const std::string& why) {
    throw FrameError("project file '" + path + "' is refused: " + why + "; nothing was changed");
  };
  const auto place = [](const ProjectEntry& entry) {
    return Narrow(entry.systemTag) + (entry.parentSystemTag.empty()
                                          ? std::string(" at the top")
                                          : " under " + Narrow(entry.parentSystemTag) + " channel '" +
                                                Narrow(entry.parentChannel) + "'");
  };
  // The frame simulates one bus for its own channel and every line of the project: two device DTMs at
  // one address, even on two lines, would share one simulated device.
  std::map<int, const ProjectEntry*> devices;  // bus address -> the device DTM that has it
  for (const ProjectEntry& entry : project.entries) {
    const DtmInstance* instance = host.Find(entry.systemTag);
    // An entry with no open instance is skipped, as there is no data set to compare it with.
    if (!instance) continue;
    if (!IsCommunicationDtm(entry.progId)) {
      // Takes the address from the data set, not from the file; whether the two agree is tested
      // further down.
      const int address = instance->entry.busAddress;
      // An address already taken keeps its first holder, so other is then the earlier DTM and the
      // message names both.
      const auto [other, added] = devices.try_emplace(address, &entry);
      if (!added && other->second->parentSystemTag.empty() && entry.parentSystemTag.empty())
        refuse(Narrow(other->second->systemTag) + " and " + Narrow(entry.systemTag) +
               " are both device DTMs at bus address " + std::to_string(address) +
               " of the frame's simulated channel");
      if (!added)
        refuse(place(*other->second) + " and " + place(entry) + " are both device DTMs at bus address " +
               std::to_string(address) +
               ", and the frame simulates one bus for all lines of a project: they would be one device");
    }
    const std::string name = Narrow(entry.systemTag), held = std::to_string(instance->entry.busAddress);
    // The commands work at the data set's address and a save writes it: an attribute edited alone
    // would be shown and not used.
    if (instance->entry.busAddress != entry.busAddress)
      refuse(name + " has busAddress='" + std::to_string(entry.busAddress) +
             "' in the file but bus address " + held + " in its data set");
    DtmInstance* master = host.Find(entry.parentSystemTag);
    // The range test applies only under an open communication DTM. A device elsewhere passes with
    // an address such as 0.
    if (!master || !IsCommunicationDtm(master->entry.progId)) continue;
    const int own = MasterAddressOf(*master);
    // The file and the data set agree by this point, so the message can print held for the address
    // tested here.
    if (entry.busAddress < 1 || entry.busAddress > kHighestAddress || entry.busAddress == own)
      refuse(name + " has bus address " + held + "; a device under the channel of " +
             Narrow(master->entry.systemTag) + " takes one from 1 to " + std::to_string(kHighestAddress) +
             " other than the master's own (" + std::to_string(own) + ")");
  }
}

}  // namespace frame
