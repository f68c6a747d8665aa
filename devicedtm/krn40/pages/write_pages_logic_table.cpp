// Logic table write pages: ten logic lines a page, line n at (30, 101 + n), and the logic check with
// the change option. The device's error report (indexes 163 and 164) is never written.
#include "devicedtm/krn40/pages/write_pages.h"

namespace krn40::pages {
namespace {

constexpr std::int32_t kLogicSlot = 30;

WritePage Lines(std::int32_t code, std::string_view handler, std::int32_t firstLine) {
  std::vector<Address> to;
  for (std::int32_t n = firstLine; n < firstLine + 10; ++n) to.push_back({kLogicSlot, 101 + n});
  return {code, handler, {}, false, InAttributeOrder(to)};
}

}  // namespace

std::vector<WritePage> LogicTableWritePages() {
  return {
      Lines(39, "WriteLogic1To10", 1),
      Lines(40, "WriteLogic11To20", 11),
      Lines(41, "WriteLogic21To30", 21),
      Lines(42, "WriteLogic31To40", 31),
      Lines(43, "WriteLogic41To50", 41),
      Lines(44, "WriteLogic51To60", 51),
      {45, "WriteLogicCheck", {}, false, InAttributeOrder({{kLogicSlot, 162}, {kLogicSlot, 165}})},
  };
}

}  // namespace krn40::pages
