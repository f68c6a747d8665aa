// AI and AO block pages of the block Attribute1 names, and the observe views that put an input's
// primary value and output scale beside its AI's or AO's output.
#include "devicedtm/krg60/pages/read_pages.h"

namespace krg60::pages {
namespace {

// The view of AI n shows transducer input n, whatever the AI's channel selects.
ReadPage AIObserve(std::int32_t code, int n) {
  const InputIndexes input = TransducerInput(n);
  return InReadOrder(code, "ReadAIObserve", {},
                     {{kTransducerSlot, input.primaryValue, u"PV"},
                      {kTransducerSlot, input.outputScale, u"PVScale"},
                      {n, 26, u"OutAI"},
                      {n, 28, u"ScaleAI"}});
}

// AO 1 (slot 11) shows input 9, AO 2 (slot 12) input 10.
ReadPage AOObserve(std::int32_t code, int n) {
  const InputIndexes input = TransducerInput(8 + n);
  const std::int32_t slot = 10 + n;
  return InReadOrder(code, "ReadAOObserve", {},
                     {{kTransducerSlot, input.primaryValue, u"PV"},
                      {kTransducerSlot, input.outputScale, u"PVScale"},
                      {slot, 53, u"OutAO"},
                      {slot, 54, u"ScaleAO"},
                      {slot, 28, u"ReadBackPos"}});
}

}  // namespace

std::vector<ReadPage> AnalogInputReadPages() {
  std::vector<ReadPage> pages = AnalogInputBlockReadPages(kAISlots);
  for (int n = 1; n <= 8; ++n) pages.push_back(AIObserve(24 + n, n));
  pages.push_back(AIObserve(42, 9));
  pages.push_back(AIObserve(43, 10));
  return pages;
}

std::vector<ReadPage> AnalogOutputReadPages() {
  std::vector<ReadPage> pages =
      WithHandlers(AnalogOutputBlockReadPages(kAOSlots), {{8, "ReadAOBasicSettings"},
                                                          {9, "ReadAOModeBlockMan"},
                                                          {11, "ReadAOReturnFromTrd"},
                                                          {13, "ReadAOModeBlockSP"},
                                                          {14, "ReadAOModeBlockRemote"}});
  pages.push_back(AOObserve(33, 1));
  pages.push_back(AOObserve(34, 2));
  return pages;
}

}  // namespace krg60::pages
