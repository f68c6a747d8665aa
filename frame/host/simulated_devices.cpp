#include "frame/host/simulated_devices.h"

#include <functional>

#include "com/text.h"
#include "simulator/profiles/krn40_pages_profile.h"
#include "simulator/profiles/krn40_profile.h"

namespace frame {
namespace {

sim::CSimulatedSlave Krn40Device() {
  sim::CSimulatedSlave slave = sim::CSimulatedSlave::FromProfile(sim::Krn40Profile());
  for (const sim::ProfileRow& row : sim::Krn40PageRows())
    slave.SetParameter(row.slot, row.index,
                       com::HexToBytes(com::FromUtf8(row.initial)).value_or(com::Bytes{}), row.writable);
  return slave;
}

struct DeviceRow {
  const char16_t* library;
  sim::CSimulatedSlave (*make)();
};

constexpr DeviceRow kDevices[] = {
    {u"KRN40DTM", &Krn40Device},
};

const char* StatusText(sim::BusStatus status) {
  switch (status) {
    case sim::BusStatus::Ok:
      return "";
    case sim::BusStatus::NoSlave:
      return " (no slave)";
    case sim::BusStatus::UnknownParameter:
      return " (unknown parameter)";
    case sim::BusStatus::ReadOnly:
      return " (read-only)";
    case sim::BusStatus::BadData:
      return " (bad data)";
    case sim::BusStatus::Failed:
      return " (failed)";
    case sim::BusStatus::Cancelled:
      return " (cancelled)";
  }
  return " (?)";
}

}  // namespace

std::u16string LibraryOfProgId(const std::u16string& progId) {
  return progId.substr(0, progId.find(u'.'));
}

std::optional<sim::CSimulatedSlave> SimulatedDeviceFor(const std::u16string& progId) {
  const std::u16string library = LibraryOfProgId(progId);
  for (const DeviceRow& row : kDevices)
    if (library == row.library) return row.make();
  return std::nullopt;
}

std::string TraceLine(const sim::AccessRecord& record) {
  return std::string(record.kind == sim::AccessKind::Read ? "read " : "write") + " address " +
         std::to_string(record.address) + " slot " + std::to_string(record.slot) + " index " +
         std::to_string(record.index) + ": " + Narrow(com::BytesToHex(record.bytes)) +
         StatusText(record.status);
}

void BusTracer::Flush() {
  std::lock_guard lock(mutex_);
  for (std::uint8_t address = 0; address <= sim::CSimulatedBus::kHighestAddress; ++address) {
    const std::vector<sim::AccessRecord> log = bus_.AccessLog(address);
    std::size_t& printed = printed_[address];
    for (; printed < log.size(); ++printed) console_.Line("trace: " + TraceLine(log[printed]));
  }
}

}  // namespace frame
