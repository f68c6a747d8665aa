// Analog output pages: AO1 in slot 4 and AO2 in slot 5, chosen by the block selector on reads 8 to
// 14; the observe pages address one fixed block each.
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {
namespace {

ReadPage ObservePage(std::int32_t code, std::string_view handler, std::int32_t slot) {
  return InReadOrder(code, handler, {},
                     {{slot, 25, u"PV"},
                      {slot, 27, u"PVScale"},
                      {slot, 53, u"OutAO"},
                      {slot, 54, u"ScaleAO"},
                      {slot, 28, u"ReadBackPos"}});
}

}  // namespace

std::vector<ReadPage> AnalogOutputPages() {
  std::vector<ReadPage> pages = AnalogOutputBlockReadPages(kAOSlots);
  pages.push_back(ObservePage(32, "ReadAOObserve1", 4));
  pages.push_back(ObservePage(33, "ReadAOObserve2", 5));
  return pages;
}

}  // namespace krn40::pages
