// Tag, analog input and analog output write pages. AI n sits in slot n, AO 1 and 2 in slots 4 and 5;
// the block selector is the request attribute after the page's values.
#include "devicedtm/krn40/pages/read_pages.h"
#include "devicedtm/krn40/pages/write_pages.h"

namespace krn40::pages {

std::vector<WritePage> AnalogInputWritePages() {
  std::vector<WritePage> pages =
      AnalogInputBlockWritePages(kAISlots, {3, 1, 8});  // mode block: AI, AO and DO
  pages.insert(pages.begin(), TagWritePage());
  return pages;
}

std::vector<WritePage> AnalogOutputWritePages() {
  return AnalogOutputBlockWritePages(kAOSlots);
}

}  // namespace krn40::pages
