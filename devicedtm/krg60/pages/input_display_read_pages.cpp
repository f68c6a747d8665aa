// Transducer-input pages (slot 13) and display pages (slot 14). The tags carry no input or monitor
// number: the reply code tells the control which one the rows belong to.
#include "devicedtm/krg60/pages/read_pages.h"

namespace krg60::pages {
namespace {

// Input n answers read code 15 + n - 1, so input 1 has code 15 and input 10 code 24.
constexpr std::int32_t kFirstTransducerCode = 15;
// Monitors 1-4 answer read codes 35-38, monitors 5-10 read codes 45-50.
constexpr std::int32_t MonitorCode(int n) {
  // The jump from 38 (monitor 4) to 45 (monitor 5) steps over codes 39 to 44, which other pages
  // answer.
  return n <= 4 ? 34 + n : 40 + n;
}

}  // namespace

// Input 3 starts at 24 + 5 * 2 = 34: primary value 34, sensor type 35, output scale 38. Inputs 9
// and 10 store the type ahead of the primary value, so input 9 gives type 64, primary value 65,
// scale 66. The range is not checked: any n above 9 is treated as input 10.
InputIndexes TransducerInput(int n) {
  if (n <= 8) {
    const std::int32_t first = 24 + 5 * (n - 1);
    return {first, first + 1, first + 4};
  }
  const std::int32_t first = n == 9 ? 64 : 67;
  return {first + 1, first, first + 2};
}

// Monitor 8 starts at 66 and ends at 71, right below the switch at 72; a seventh index per monitor
// would collide with it.
std::int32_t MonitorStart(int n) {
  return n <= 8 ? 24 + 6 * (n - 1) : 79 + 6 * (n - 9);
}

std::vector<ReadPage> TransducerReadPages() {
  std::vector<ReadPage> pages;
  for (int n = 1; n <= kInputs; ++n) {
    const InputIndexes input = TransducerInput(n);
    pages.push_back(InReadOrder(kFirstTransducerCode + n - 1,
                                n <= 8 ? "ReadTrdConfig" : "ReadTrdMeasuredConfig", {},
                                {{kTransducerSlot, input.type, n <= 8 ? u"SensorType" : u"MeasuredType"},
                                 {kTransducerSlot, input.outputScale, u"OutputScale"}}));
  }
  return pages;
}

std::vector<ReadPage> DisplayReadPages() {
  std::vector<ReadPage> pages;
  // Each monitor's six parameters lie at consecutive indexes from its start, so monitor 9 is read
  // from 79 to 84.
  for (int n = 1; n <= 10; ++n) {
    const std::int32_t b = MonitorStart(n);
    pages.push_back(InReadOrder(MonitorCode(n), "ReadLCDMonit", {},
                                {{kDisplaySlot, b, u"LCDFunctionBlock"},
                                 {kDisplaySlot, b + 1, u"LCDRelIndex"},
                                 {kDisplaySlot, b + 2, u"LCDElement"},
                                 {kDisplaySlot, b + 3, u"LCDMnemonic"},
                                 {kDisplaySlot, b + 4, u"LCDDecPoint"},
                                 {kDisplaySlot, b + 5, u"LCDAlphaNum"}}));
  }
  pages.push_back(InReadOrder(39, "ReadLCDSwitch", {}, {{kDisplaySlot, 72, u"LCDSwitch"}}));
  pages.push_back(InReadOrder(40, "ReadLCDBargraph", {}, {{kDisplaySlot, 73, u"LCDBargraph"}}));
  return pages;
}

}  // namespace krg60::pages
