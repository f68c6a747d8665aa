// Write pages: the physical block (1, 31, 32), AI n in slot n (2-6), AO 1 and 2 in slots 11 and 12
// (8-13), the transducer inputs and backup/restore in slot 13 (14-23, 30) and the display in slot 14
// (24-29, 33-38). The AO and display pages, and the tag, leave a value of exactly "None" unwritten;
// the others write every value as it came.
#include "devicedtm/krg60/pages/write_pages.h"

#include "devicedtm/krg60/pages/read_pages.h"

namespace krg60::pages {
std::vector<WritePage> BlockWritePages() {
  std::vector<WritePage> pages = AnalogInputBlockWritePages(kAISlots, kAISlots.NamedBy(3));
  for (WritePage& page :
       WithHandlers(AnalogOutputBlockWritePages(kAOSlots), {{8, "WriteAOBasicSettings"},
                                                            {9, "WriteAOModeBlockMan"},
                                                            {10, "WriteAOModeBlockSP"},
                                                            {11, "WriteAOModeBlockRemote"}}))
    pages.push_back(std::move(page));
  pages.push_back(TagWritePage());
  pages.push_back({30, "WriteBackupRestore", {}, false, InAttributeOrder({{kTransducerSlot, 74}})});
  pages.push_back({31, "WriteIdentNumberSelector", {}, false, InAttributeOrder({{1, 140}})});
  pages.push_back({32, "WriteFactoryReset", {}, false, InAttributeOrder({{1, 135}})});
  return pages;
}

// Inputs 1-8 write their output scale (14-21); inputs 9 and 10 their measured type, then the
// output scale (22, 23). No page writes a sensor type.
std::vector<WritePage> TransducerWritePages() {
  std::vector<WritePage> pages;
  for (int n = 1; n <= kInputs; ++n) {
    const InputIndexes input = TransducerInput(n);
    pages.push_back(
        {13 + n,
         n <= 8 ? "WriteTrdOutputScale" : "WriteTrdConfig",
         {},
         false,
         n <= 8 ? InAttributeOrder({{kTransducerSlot, input.outputScale}})
                : InAttributeOrder({{kTransducerSlot, input.type}, {kTransducerSlot, input.outputScale}})});
  }
  return pages;
}

std::vector<WritePage> DisplayWritePages() {
  std::vector<WritePage> pages;
  for (int n = 1; n <= 10; ++n) {
    const std::int32_t b = MonitorStart(n);
    std::vector<Address> monitor;
    for (std::int32_t offset = 0; offset < 6; ++offset) monitor.push_back({kDisplaySlot, b + offset});
    pages.push_back({n <= 4 ? 23 + n : 28 + n, "WriteLCDMonitor", {}, true, InAttributeOrder(monitor)});
  }
  pages.push_back({28, "WriteLCDSwitch", {}, true, InAttributeOrder({{kDisplaySlot, 72}})});
  pages.push_back({29, "WriteLCDBargraph", {}, true, InAttributeOrder({{kDisplaySlot, 73}})});
  return pages;
}

}  // namespace krg60::pages
