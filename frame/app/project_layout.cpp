#include "frame/app/project_layout.h"

#include <set>

#include "com/registry.h"
#include "com/text.h"
#include "frame/app/command_support.h"
#include "frame/host/dtm_catalog.h"

namespace frame {
namespace {

constexpr int kFirstCountedAddress = 3;
constexpr int kHighestAddress = 125;

bool IsCommunicationDtm(const std::u16string& progId) {
  const auto entry = com::Registry().FindByProgId(progId);
  return entry && !IsDeviceDtm(*entry);
}

}  // namespace

std::vector<NewDtm> ParseNewDtms(const std::vector<std::string>& arguments) {
  std::vector<NewDtm> dtms;
  std::set<int> given;
  bool communication = false;
  for (const std::string& argument : arguments) {
    const std::size_t at = argument.find('@');
    NewDtm dtm{com::FromUtf8(argument.substr(0, at)), std::nullopt};
    RequireRegistered(dtm.progId);
    if (at != std::string::npos) {
      const auto address =
          com::ParseDecimalStrict(com::FromUtf8(argument.substr(at + 1)), 1, kHighestAddress);
      if (!address)
        throw UsageError("'" + argument + "': the bus address after @ must be a number from 1 to " +
                         std::to_string(kHighestAddress));
      if (!given.insert(static_cast<int>(*address)).second)
        throw UsageError("bus address " + std::to_string(*address) + " is given to two DTMs");
      dtm.busAddress = static_cast<int>(*address);
    }
    communication = communication || IsCommunicationDtm(dtm.progId);
    dtms.push_back(std::move(dtm));
  }
  for (const NewDtm& dtm : dtms)
    if (dtm.busAddress && (!communication || IsCommunicationDtm(dtm.progId)))
      throw UsageError(Narrow(dtm.progId) + "@" + std::to_string(*dtm.busAddress) +
                       ": a bus address goes with a device DTM under a communication DTM of the project");
  return dtms;
}

void CreateProjectDtms(CFrameHost& host, const std::vector<NewDtm>& dtms) {
  DtmInstance* master = nullptr;
  for (const NewDtm& dtm : dtms) {
    if (!IsCommunicationDtm(dtm.progId)) continue;
    DtmInstance& instance = host.CreateNew(dtm.progId);
    if (!master) master = &instance;
    host.GetConsole().Line("created " + instance.Label() + ", tag '" + Narrow(instance.entry.tag) + "'");
  }
  std::set<int> taken;
  for (const NewDtm& dtm : dtms)
    if (dtm.busAddress) taken.insert(*dtm.busAddress);
  int next = kFirstCountedAddress;
  for (const NewDtm& dtm : dtms) {
    if (IsCommunicationDtm(dtm.progId)) continue;
    DtmInstance& instance = host.CreateNew(dtm.progId, master);
    std::string place;
    if (master) {
      while (!dtm.busAddress && taken.contains(next)) ++next;
      const int address = dtm.busAddress.value_or(next);
      taken.insert(address);
      host.SetBusAddress(instance, address);
      place = ", under " + master->Label() + " channel '" + Narrow(instance.entry.parentChannel) +
              "', bus address " + std::to_string(address);
    }
    host.GetConsole().Line("created " + instance.Label() + ", tag '" + Narrow(instance.entry.tag) + "'" +
                           place);
  }
}

}  // namespace frame
