// Analog input pages: AI n in slot n (1 to 3), chosen by the block selector.
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {

std::vector<ReadPage> AnalogInputPages() {
  std::vector<ReadPage> pages = AnalogInputBlockReadPages(kAISlots);
  pages.push_back(InReadOrder(34, "ReadAIOutput", kAISelector, {{S, 26, u"AIOutput"}, {S, 23, u"AIAlarm"}}));
  return pages;
}

}  // namespace krn40::pages
