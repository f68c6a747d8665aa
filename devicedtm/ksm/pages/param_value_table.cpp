// The parameter-value monitor (read code 41): which parameter a display name, and where the name
// stands in several blocks a block name, chooses. Names compare whole and case-sensitively.
#include "devicedtm/ksm/pages/page_set.h"

namespace ksm::pages {
namespace {

// The rows and the request's block name meet only by exact comparison, so a change of spelling or
// case here makes the entries that use it unreachable.
constexpr char16_t kTransducer[] = u"Transducer";
constexpr char16_t kAnalogInput[] = u"Analog Input";
constexpr char16_t kTotalizer[] = u"Totalizer";

// One selectable parameter before the device is known. A name standing in several blocks needs one
// row per block, each with its block name: "Channel" is AI 30 under "Analog Input" but TOT 28
// under "Totalizer".
struct MonitorRow {
  const char16_t* name;
  const char16_t* blockName;  // null: any block name
  Block block;
  // Counts within the block, so it means nothing without it: 28 is "Cal Point Lo" in TRD, "Out
  // Scale" in AI and "Channel" in TOT.
  std::uint8_t index;
};

// Entries of a block the device lacks (the totalizer on the KSM51-P) are not recognised there.
constexpr MonitorRow kMonitorRows[] = {
    {u"Write Locking", nullptr, PHY, 134},
    {u"Factory Reset", nullptr, PHY, 135},
    {u"Ident. Number Select", nullptr, PHY, 140},
    {u"Target Mode", kTransducer, TRD, 21},
    {u"Target Mode", kAnalogInput, AI, 21},
    {u"Target Mode", kTotalizer, TOT, 21},
    {u"Mode Block", nullptr, TRD, 22},
    {u"Sensor Value", nullptr, TRD, 24},
    {u"Out", nullptr, AI, 26},
    {u"Cal Point Hi", nullptr, TRD, 27},
    {u"PV Scale", nullptr, AI, 27},
    {u"Unit Total", nullptr, TOT, 27},
    {u"Cal Point Lo", nullptr, TRD, 28},
    {u"Out Scale", nullptr, AI, 28},
    {u"Channel", kAnalogInput, AI, 30},
    {u"Channel", kTotalizer, TOT, 28},
    {u"L Type", nullptr, AI, 29},
    {u"Set Totalizer", nullptr, TOT, 29},
    {u"Sensor Unit", nullptr, TRD, 30},
    {u"Mode Total", nullptr, TOT, 30},
    {u"Fail Total", nullptr, TOT, 31},
    {u"PV FTime", nullptr, AI, 32},
    {u"Preset Total", nullptr, TOT, 32},
    {u"FSafe Type", nullptr, AI, 33},
    {u"Alarm Hys", kAnalogInput, AI, 35},
    {u"Alarm Hys", kTotalizer, TOT, 33},
    {u"Primary Value", nullptr, TRD, 34},
    {u"FSafe Value", nullptr, AI, 34},
    {u"Primary Value Unit", nullptr, TRD, 35},
    {u"Hi Lim", kAnalogInput, AI, 39},
    {u"Hi Lim", kTotalizer, TOT, 35},
    {u"Lo Lim", kAnalogInput, AI, 41},
    {u"Lo Lim", kTotalizer, TOT, 36},
    {u"Hi Hi Lim", kAnalogInput, AI, 37},
    {u"Hi Hi Lim", kTotalizer, TOT, 34},
    {u"Lo Lo Lim", kAnalogInput, AI, 43},
    {u"Lo Lo Lim", kTotalizer, TOT, 37},
    {u"Temperature", nullptr, TRD, 43},
    {u"Temperature Unit", nullptr, TRD, 44},
    {u"Secondary Value 1", nullptr, TRD, 45},
    {u"Secondary Value 2", nullptr, TRD, 47},
    {u"Linearization Type", nullptr, TRD, 49},
    {u"Scale In", nullptr, TRD, 50},
    {u"Simulate", nullptr, AI, 50},
    {u"Scale Out", nullptr, TRD, 51},
    {u"Low Flow Cut Off", nullptr, TRD, 52},
    {u"Flow Lin Sqrt Point", nullptr, TRD, 53},
    {u"Cal Temperature", nullptr, TRD, 77},
    {u"Press Lin Normal", nullptr, TRD, 80},
    {u"Press Normal", nullptr, TRD, 81},
    {u"PV%", nullptr, TRD, 125},
    {u"Backup Restore", nullptr, TRD, 79},
    {u"Total", nullptr, TOT, 26},
};

}  // namespace

// Resolves the table for one device, keeping the table's order, which FindMonitorEntry relies on
// for its first match.
std::vector<MonitorEntry> BuildMonitor(const BlockLayout& layout) {
  std::vector<MonitorEntry> entries;
  for (const MonitorRow& row : kMonitorRows) {
    // Must come before SlotOf below. On a device without a totalizer, "Unit Total" gets no entry,
    // so a request for it finds nothing, just like an unknown name.
    if (!layout.Has(row.block)) continue;
    // A string must not be built from a null pointer, so null is replaced first and anyBlock
    // records that the block name does not count.
    entries.push_back({row.name, row.blockName ? row.blockName : u"", row.blockName == nullptr,
                       family::pages::Address{layout.SlotOf(row.block), row.index}});
  }
  return entries;
}

// Both names have the same type, so swapped arguments would compile and simply find nothing or the
// wrong entry: the block name goes first. The result points into `monitor` and holds only while
// that vector lives unchanged.
const MonitorEntry* FindMonitorEntry(const std::vector<MonitorEntry>& monitor, std::u16string_view blockName,
                                     std::u16string_view displayName) {
  // The first match wins. A row open to any block would therefore hide later rows of the same
  // name, which is why names that occur more than once all carry a block name. "Target Mode" with
  // "Totalizer" passes over the TRD and AI rows and ends at TOT 21.
  for (const MonitorEntry& entry : monitor)
    if (entry.name == displayName && (entry.anyBlock || entry.blockName == blockName)) return &entry;
  // Also the result for a known name that needs a block name and came with a different one.
  return nullptr;
}

}  // namespace ksm::pages
