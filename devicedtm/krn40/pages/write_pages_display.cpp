// Display write pages: the display block in slot 31. Line n holds six settings from index
// 24 + 6(n - 1); lines 1-4 are codes 23-26 and lines 5-8 codes 29-32, with the switch and the bar
// graph between them. Every display page leaves a value "None" unwritten.
#include "devicedtm/krn40/pages/write_pages.h"

namespace krn40::pages {
namespace {

constexpr std::int32_t kDisplaySlot = 31;

WritePage Line(std::int32_t code, std::string_view handler, std::int32_t line) {
  std::vector<Address> to;
  for (std::int32_t k = 0; k < 6; ++k) to.push_back({kDisplaySlot, 24 + 6 * (line - 1) + k});
  return {code, handler, {}, true, InAttributeOrder(to)};
}

}  // namespace

std::vector<WritePage> DisplayWritePages() {
  return {
      Line(23, "WriteLCDLine1", 1),
      Line(24, "WriteLCDLine2", 2),
      Line(25, "WriteLCDLine3", 3),
      Line(26, "WriteLCDLine4", 4),
      {27, "WriteLCDSwitch", {}, true, InAttributeOrder({{kDisplaySlot, 72}})},
      {28, "WriteLCDBargraph", {}, true, InAttributeOrder({{kDisplaySlot, 73}})},
      Line(29, "WriteLCDLine5", 5),
      Line(30, "WriteLCDLine6", 6),
      Line(31, "WriteLCDLine7", 7),
      Line(32, "WriteLCDLine8", 8),
  };
}

}  // namespace krn40::pages
