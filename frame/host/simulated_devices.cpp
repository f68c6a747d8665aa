/*
 * Turns a DTM's ProgID into a ready simulated slave through one fixed table, and turns bus events
 * into trace text. Lookups by ProgID go through RowOfProgId, so the name a library is answered
 * under and the device built for it come from the same row. MakeDevice then fills a new slave from
 * that row's profile and extra parameters. The trace half is separate: TraceAccesses sets
 * observers on a bus, which pass what they get through the line builders to the console.
 */
#include "frame/host/simulated_devices.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>

#include "com/text.h"
#include "simulator/profiles/khx70_profile.h"
#include "simulator/profiles/krg60_profile.h"
#include "simulator/profiles/krn40_logic_state_parameters.h"
#include "simulator/profiles/krn40_page_parameters.h"
#include "simulator/profiles/krn40_profile.h"
#include "simulator/profiles/ksm50_profile.h"
#include "simulator/profiles/ksm51_profile.h"

namespace frame {
namespace {

// Fills the table's row functions for a device without extra rows, so MakeDevice can call both
// without a null check.
std::span<const sim::ProfileRow> NoRows() {
  return {};
}

// A device DTM library, the device profile it serves and the rows its profile keeps apart (the
// parameters only its online pages read).
struct DeviceRow {
  const char16_t* library;
  const sim::DeviceProfile& (*profile)();
  std::span<const sim::ProfileRow> (*pageRows)();
  std::span<const sim::ProfileRow> (*moreRows)();
};

// The library names hold no dot, as they are compared with the ProgID's text before its first dot.
// The order here is the one SimulatedLibraries answers in.
constexpr DeviceRow kDevices[] = {
    {u"KRN40DTM", &sim::Krn40Profile, &sim::Krn40PageRows, &sim::Krn40LogicStateRows},
    {u"KSM50PDTM", &sim::Ksm50Profile, &NoRows, &NoRows},
    {u"KSM51PDTM", &sim::Ksm51Profile, &NoRows, &NoRows},
    {u"KRG60PDTM", &sim::Krg60Profile, &NoRows, &NoRows},
    {u"KHX70PPDTM", &sim::Khx70Profile, &NoRows, &NoRows},
};

sim::CSimulatedSlave MakeDevice(const DeviceRow& row) {
  sim::CSimulatedSlave slave = sim::CSimulatedSlave::FromProfile(row.profile());
  // An initial value that HexToBytes cannot convert is stored as empty bytes, so a bad row raises
  // no error here.
  for (auto rows : {row.pageRows(), row.moreRows()})
    for (const sim::ProfileRow& parameter : rows)
      slave.SetParameter(parameter.slot, parameter.index,
                         com::HexToBytes(com::FromUtf8(parameter.initial)).value_or(com::Bytes{}),
                         parameter.writable);
  return slave;
}

std::string StatusText(sim::BusStatus status, sim::AccessKind kind) {
  // A refusal is asked for first, as it carries its own name and error code; the switch words only
  // the statuses for which RefusalOf answers nothing.
  if (const auto refusal = sim::RefusalOf(status, kind)) {
    char code[5];
    std::snprintf(code, sizeof code, "%02X", refusal->errorCode1);
    return std::string(" (refused: ") + refusal->name + ", DP-V1 error 0x" + code + ")";
  }
  switch (status) {
    case sim::BusStatus::Ok:
      return "";
    case sim::BusStatus::NoSlave:
      return " (no answer)";
    case sim::BusStatus::UnknownParameter:
      return " (unknown parameter)";
    case sim::BusStatus::ReadOnly:
      return " (read-only)";
    case sim::BusStatus::BadData:
      return " (bad data)";
    case sim::BusStatus::Failed:
      return " (error answer)";
    case sim::BusStatus::Cancelled:
      return " (cancelled)";
    default:
      break;
  }
  return " (?)";
}

// The simulated device row of a ProgID, matched without regard to ASCII case, as the registry
// matches ProgIDs.
const DeviceRow* RowOfProgId(const std::u16string& progId) {
  // Without a dot, find gives npos and the whole text is taken as the library.
  const std::u16string library = progId.substr(0, progId.find(u'.'));
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (const DeviceRow& row : kDevices) {
    const std::u16string_view name = row.library;
    // Both ranges have an end, so names of different length never match: "KRN40.X" does not find
    // KRN40DTM.
    if (std::equal(library.begin(), library.end(), name.begin(), name.end(),
                   [&](char16_t a, char16_t b) { return lower(a) == lower(b); }))
      return &row;
  }
  return nullptr;
}

}  // namespace

std::u16string LibraryOfProgId(const std::u16string& progId) {
  const DeviceRow* row = RowOfProgId(progId);
  // An unknown library keeps the caller's spelling: "Foo.Bar.1" gives "Foo".
  return row ? std::u16string(row->library) : progId.substr(0, progId.find(u'.'));
}

std::optional<sim::CSimulatedSlave> SimulatedDeviceFor(const std::u16string& progId) {
  const DeviceRow* row = RowOfProgId(progId);
  return row ? std::optional(MakeDevice(*row)) : std::nullopt;
}

std::vector<std::u16string> SimulatedLibraries() {
  std::vector<std::u16string> libraries;
  for (const DeviceRow& row : kDevices) libraries.push_back(row.library);
  return libraries;
}

std::string TraceLine(const sim::AccessRecord& record) {
  return std::string(record.kind == sim::AccessKind::Read ? "read " : "write") + " address " +
         std::to_string(record.address) + " slot " + std::to_string(record.slot) + " index " +
         std::to_string(record.index) + ": " + Narrow(com::BytesToHex(record.bytes)) +
         StatusText(record.status, record.kind);
}

std::string LiveListTraceLine(const std::vector<sim::LiveEntry>& entries) {
  std::string line = "live list:";
  // The line ends in ':' only before the first entry, which decides the separator. The ident is
  // written high byte first: 0x0A7A gives 0A, then 7A.
  for (const sim::LiveEntry& entry : entries)
    line += (line.back() == ':' ? " address " : ", address ") + std::to_string(entry.address) + " ident " +
            Narrow(com::BytesToHex({static_cast<std::uint8_t>(entry.identNumber >> 8),
                                    static_cast<std::uint8_t>(entry.identNumber)}));
  return entries.empty() ? line + " empty" : line;
}

void TraceAccesses(sim::CSimulatedBus& bus, Console& console) {
  // Both observers hold the console by reference, so it must outlive their use by the bus.
  bus.SetAccessObserver(
      [&console](const sim::AccessRecord& record) { console.Line("trace: " + TraceLine(record)); });
  bus.SetLiveListObserver([&console](const std::vector<sim::LiveEntry>& entries) {
    console.Line("trace: " + LiveListTraceLine(entries));
  });
}

}  // namespace frame
