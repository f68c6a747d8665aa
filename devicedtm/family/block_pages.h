// The analog input and analog output block pages, which every device of the family with such blocks
// answers alike: the same parameters of the block its request names, in the same order. Only the
// slots of the device's blocks differ.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "devicedtm/family/page_rows.h"

namespace family::pages {

// The slots of a device's blocks of one kind, the first one the default block of its pages.
struct BlockSlots {
  std::int32_t first = 0;
  std::int32_t last = 0;
  // The selector of a page whose block the request attribute `attribute` names.
  constexpr Selector NamedBy(int attribute) const { return {attribute, first, last}; }
};

std::vector<ReadPage> AnalogInputBlockReadPages(BlockSlots ai);   // 3-7
std::vector<ReadPage> AnalogOutputBlockReadPages(BlockSlots ao);  // 8-14
// Write 6 (the AI mode block) names its block with `modeBlock`: on some devices it reaches further
// blocks than the AI blocks.
std::vector<WritePage> AnalogInputBlockWritePages(BlockSlots ai, Selector modeBlock);  // 2-6
std::vector<WritePage> AnalogOutputBlockWritePages(BlockSlots ao);                     // 8-13

// The pages with the handler names a device gives some of them, for its log.
struct HandlerName {
  std::int32_t code;
  std::string_view handler;
};
template <class Page>
std::vector<Page> WithHandlers(std::vector<Page> pages, std::initializer_list<HandlerName> names) {
  for (Page& page : pages)
    for (const HandlerName& name : names)
      if (page.code == name.code) page.handler = name.handler;
  return pages;
}

}  // namespace family::pages
