// Display pages: the display block in slot 31. Line n holds six settings from index
// 24 + 6(n - 1); lines 1-4 answer read codes 19-22 and lines 5-8 codes 35-38, with the switch and
// the bar graph between them at 23 and 24.
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {
namespace {

constexpr std::int32_t kDisplaySlot = 31;

ReadPage Line(std::int32_t code, std::string_view handler, int line) {
  const std::int32_t first = 24 + 6 * (line - 1);
  return InReadOrder(code, handler, {},
                     {{kDisplaySlot, first, u"LCDFunctionBlock"},
                      {kDisplaySlot, first + 1, u"LCDRelIndex"},
                      {kDisplaySlot, first + 2, u"LCDElement"},
                      {kDisplaySlot, first + 3, u"LCDMnemonic"},
                      {kDisplaySlot, first + 4, u"LCDDecPoint"},
                      {kDisplaySlot, first + 5, u"LCDAlphaNum"}});
}

}  // namespace

std::vector<ReadPage> DisplayPages() {
  return {
      Line(19, "ReadLCDLine1", 1),
      Line(20, "ReadLCDLine2", 2),
      Line(21, "ReadLCDLine3", 3),
      Line(22, "ReadLCDLine4", 4),
      InReadOrder(23, "ReadLCDSwitch", {}, {{kDisplaySlot, 72, u"LCDSwitch"}}),
      InReadOrder(24, "ReadLCDBargraph", {}, {{kDisplaySlot, 73, u"LCDBargraph"}}),
      Line(35, "ReadLCDLine5", 5),
      Line(36, "ReadLCDLine6", 6),
      Line(37, "ReadLCDLine7", 7),
      Line(38, "ReadLCDLine8", 8),
  };
}

}  // namespace krn40::pages
