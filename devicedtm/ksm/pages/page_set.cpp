/*
 * Turns the page sources shared by both transmitters into the pages of one device, using its block
 * layout. Each source passes a device test, each of its rows a device and block test, and what
 * remains gets its block replaced by a slot. Read and write pages are finished here, once per set;
 * the parameter-value page and the table download depend on the request, so the set holds
 * functions for them. Those functions own copies of what they need. The byte-count function has to
 * be set before the download, which copies it.
 */
#include "devicedtm/ksm/pages/page_set.h"

#include <algorithm>

#include "devicedtm/ksm/pages/linearization_download.h"

namespace ksm::pages {
namespace {

using family::pages::Address;
using family::pages::kNoRead;
using family::pages::ReadPage;
using family::pages::WritePage;

// Both tests must hold: a row can be meant for the device by model and still name a block its
// layout lacks. Passing it is also what entitles a row's block to the slot lookup in At.
bool Keeps(const BlockLayout& layout, Model devices, Block block) {
  return layout.Serves(devices) && layout.Has(block);
}

Address At(const BlockLayout& layout, Block block, std::uint8_t index) {
  return Address{layout.SlotOf(block), index};
}

// The rows the device has, read in the order their read places give (row order where none is given),
// each read preceded by its selection write.
ReadPage BuildReadPage(const BlockLayout& layout, const ReadPageSource& source) {
  // Row numbers are kept rather than rows, because the same selection is needed in two orders:
  // read order for the device and source order for the reply.
  std::vector<std::size_t> kept;
  for (std::size_t k = 0; k < source.rows.size(); ++k)
    if (Keeps(layout, source.rows[k].devices, source.rows[k].block)) kept.push_back(k);
  std::vector<std::size_t> readOrder = kept;
  std::stable_sort(readOrder.begin(), readOrder.end(), [&](std::size_t a, std::size_t b) {
    // A given place counts from 1, and a row without one takes its own number plus 1. If the third
    // of three rows has place 1, the places are 1, 2, 1; the stable sort leaves row 0 before row 2
    // on the tie, so the reads go 0, 2, 1. Numbers come from the full source, so a dropped row
    // shifts no other place.
    const int placeA = source.rows[a].read ? source.rows[a].read : static_cast<int>(a) + 1;
    const int placeB = source.rows[b].read ? source.rows[b].read : static_cast<int>(b) + 1;
    return placeA < placeB;
  });

  ReadPage page{.code = source.code, .handler = source.handler, .selector = {}, .reads = {}, .reply = {}};
  // Sized for all source rows so it can be indexed by row number; the entries of dropped rows stay
  // 0 and are not looked up.
  std::vector<std::size_t> readOfRow(source.rows.size());
  for (std::size_t n = 0; n < readOrder.size(); ++n) {
    const ReadRow& row = source.rows[readOrder[n]];
    // The selection is tied to read number n, the one about to be added, so it has to be recorded
    // with the same n. Keeps tested only the row's own block, so a selection in another block
    // needs that block on each device that keeps the row.
    if (row.select)
      page.selects.push_back({n, At(layout, row.select->block, row.select->index), row.select->value});
    page.reads.push_back(At(layout, row.block, row.index));
    readOfRow[readOrder[n]] = n;
  }
  // Back in source order: with reads 0, 2, 1 the three tags point to reads 0, 2 and 1.
  for (std::size_t k : kept) page.reply.push_back({source.rows[k].tag, readOfRow[k]});
  return page;
}

// Rows stay in source order, which is the order of the writes. Attribute number and condition are
// passed on unresolved, since no request exists yet.
WritePage BuildWritePage(const BlockLayout& layout, const WritePageSource& source, std::int32_t code) {
  WritePage page{.code = code, .handler = source.handler, .selector = {}, .skipNone = false, .writes = {}};
  for (const WriteRow& row : source.rows)
    if (Keeps(layout, row.devices, row.block))
      page.writes.push_back({At(layout, row.block, row.index), row.attribute, row.condition});
  return page;
}

// Read 41: one parameter, chosen by its display name and block name; a name the device does not
// know reads nothing and answers an empty value.
ReadPage ParamValuePage(const std::vector<MonitorEntry>& monitor, const UIRequest& request) {
  ReadPage page{.code = kParamValueCode,
                .handler = "ReadParamValue",
                .selector = {},
                .reads = {},
                .reply = {{u"ParamValue", kNoRead}}};
  // Attribute1 is the block name and Attribute2 the display name. Without a match the page keeps
  // kNoRead and has no reads.
  if (const MonitorEntry* entry = FindMonitorEntry(monitor, request.Value(1), request.Value(2))) {
    page.reads.push_back(entry->address);
    page.reply.front().read = 0;
  }
  return page;
}

}  // namespace

PageSet BuildPageSet(const BlockLayout& layout) {
  PageSet set;
  for (auto family : {IdentificationAndSensorPages, AnalogInputAndCalibrationPages, TotalizerAndOverviewPages,
                      DisplayPages, ProcessValuePages, SensorDiagnosticsPages, CalibrationTrimPages}) {
    for (const ReadPageSource& source : family())
      if (layout.Serves(source.devices)) set.reads.emplace(source.code, BuildReadPage(layout, source));
  }
  for (const WritePageSource& source : WritePageSources()) {
    if (!layout.Serves(source.devices)) continue;
    // A source with two codes gives two pages with equal writes, each carrying its own code: {5,
    // 13} yields page 5 and page 13.
    for (std::int32_t code : source.codes) set.writes.emplace(code, BuildWritePage(layout, source, code));
  }
  // The layout is captured by value, because the function outlives this call and the caller's
  // reference.
  set.parameterBytes = [layout](const family::pages::Address& address) {
    return ParameterBytes(layout, address);
  };
  set.requestReads.emplace(kParamValueCode, family::pages::RequestReadPage{
                                                family::pages::kParameterByNameAttributes,
                                                [monitor = BuildMonitor(layout)](const UIRequest& request) {
                                                  return ParamValuePage(monitor, request);
                                                }});
  // A slot may be asked for only once the block is known to exist; without a transducer block,
  // code 6 gets no page.
  if (layout.Has(Block::Transducer)) {
    const std::uint8_t slot = layout.SlotOf(Block::Transducer);
    auto download = [slot, bytes = set.parameterBytes](CProfibusPAUtilities& device, const UIRequest& request,
                                                       const std::u16string& tag) {
      DownloadLinearizationTable(device, slot, request, tag, bytes);
    };
    set.ownWrites.emplace(kLinearizationDownloadCode,
                          family::pages::OwnWritePage{kLinearizationHandler, LinearizationAttributes(slot),
                                                      download, static_cast<int>(kKeepTypeAttribute)});
  }
  return set;
}

}  // namespace ksm::pages
