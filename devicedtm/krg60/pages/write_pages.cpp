// Write pages: the physical block (1, 31, 32), AI n in slot n (2-6), AO 1 and 2 in slots 11 and 12
// (8-13), the transducer inputs and backup/restore in slot 13 (14-23, 30) and the display in slot 14
// (24-29, 33-38). The AO and display pages, and the tag, leave a value of exactly "None" unwritten;
// the others write every value as it came.
#include "devicedtm/krg60/pages/write_pages.h"

#include "devicedtm/krg60/pages/read_pages.h"

namespace krg60::pages {
namespace {

constexpr Selector AIBlock(int attribute) {
  return {attribute, 1, 10};
}
constexpr Selector AOBlock(int attribute) {
  return {attribute, 11, 12};
}

// Attribute k + 1 goes to the k-th address, in list order.
std::vector<WriteValue> InAttributeOrder(std::vector<Address> to) {
  std::vector<WriteValue> writes;
  for (const Address& address : to) writes.push_back({address, static_cast<int>(writes.size()) + 1, {}});
  return writes;
}

}  // namespace

std::vector<WritePage> BlockWritePages() {
  return {
      {1, "WriteTag", {}, true, InAttributeOrder({{1, 118}})},
      {2, "WriteAIBasicSettings", AIBlock(5), false, InAttributeOrder({{S, 21}, {S, 30}, {S, 32}, {S, 28}})},
      {3, "WriteAILimits", AIBlock(6), false,
       InAttributeOrder({{S, 37}, {S, 39}, {S, 43}, {S, 41}, {S, 35}})},
      {4, "WriteAIFailSafe", AIBlock(3), false, InAttributeOrder({{S, 33}, {S, 34}})},
      {5, "WriteAISimulate", AIBlock(2), false, InAttributeOrder({{S, 50}})},
      // The target mode (Attribute2) goes before the output (Attribute1).
      {6, "WriteAIModeBlock", AIBlock(3), false, {{{S, 21}, 2, {}}, {{S, 26}, 1, {}}}},
      {8, "WriteAOBasicSettings", AOBlock(3), true, InAttributeOrder({{S, 27}, {S, 54}})},
      {9, "WriteAOModeBlockMan", AOBlock(3), true, InAttributeOrder({{S, 21}, {S, 53}})},
      {10, "WriteAOModeBlockSP", AOBlock(3), true, InAttributeOrder({{S, 21}, {S, 25}})},
      {11, "WriteAOModeBlockRemote", AOBlock(2), true, InAttributeOrder({{S, 21}})},
      {12, "WriteAOFailSafe", AOBlock(4), true, InAttributeOrder({{S, 40}, {S, 41}, {S, 39}})},
      {13, "WriteAOSimulate", AOBlock(2), false, InAttributeOrder({{S, 51}})},
      {30, "WriteBackupRestore", {}, false, InAttributeOrder({{kTransducerSlot, 74}})},
      {31, "WriteIdentNumberSelector", {}, false, InAttributeOrder({{1, 140}})},
      {32, "WriteFactoryReset", {}, false, InAttributeOrder({{1, 135}})},
  };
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
