// The DTMs the frame may assign and the simulated bus the demo scans.
#include "com/text.h"
#include "frame/app/command_support.h"
#include "frame/app/demo/demo_run.h"
#include "frame/host/frame_error.h"
#include "simulator/profiles/test_profile.h"

namespace frame {
namespace {

constexpr std::uint8_t kFirstAddress = 3;
constexpr char16_t kKrn40Library[] = u"KRN40DTM";
// Two KRN40-P units show that one DTM class serves several devices.
constexpr int kKrn40Units = 2;

std::string Hex4(std::uint16_t value) {
  return Narrow(com::BytesToHex({static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}));
}

}  // namespace

std::vector<FoundSlave*> DemoRun::Served() {
  std::vector<FoundSlave*> served;
  for (FoundSlave& slave : slaves)
    if (slave.instance) served.push_back(&slave);
  return served;
}

void ReadCatalog(DemoRun& run) {
  // A frame of its own: what a DTM declares does not depend on the project it will serve.
  auto frame = MakeHost(run.context);
  for (const com::ClassEntry& entry : RegisteredDtms()) {
    if (!IsDeviceDtm(entry)) continue;
    CatalogEntry item{entry.progId, InformationOf(frame->CreateNew(entry.progId))};
    for (const DeviceTypeInfo& type : item.info.deviceTypes)
      run.console().Line(Narrow(item.progId) + ": " + Describe(type));
    run.catalog.push_back(std::move(item));
  }
  if (run.catalog.empty()) throw FrameError("no device DTM is registered");
}

void PlugSlaves(DemoRun& run) {
  run.frame = MakeHost(run.context);
  sim::CSimulatedBus& bus = run.frame->Bus();
  std::uint8_t address = kFirstAddress;
  const auto plug = [&](sim::CSimulatedSlave slave, const std::u16string& library, const std::string& what) {
    if (!library.empty()) run.plantList[address] = library;
    run.console().Line("address " + std::to_string(address) + ": " + what + ", ident number " +
                       Hex4(slave.IdentNumber()));
    bus.Plug(address++, std::move(slave));
  };
  for (const std::u16string& library : SimulatedLibraries()) {
    const int units = library == kKrn40Library ? kKrn40Units : 1;
    for (int unit = 0; unit < units; ++unit)
      plug(*SimulatedDeviceFor(library), library, "a device for " + Narrow(library));
  }
  // A device no registered DTM serves: the scan lists it, nothing is assigned to it.
  plug(sim::CSimulatedSlave::FromProfile(sim::TestDeviceProfile()), {}, "a device of another maker");
}

}  // namespace frame
