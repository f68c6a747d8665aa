/*
 * Collects the page families into one map by read code, built on the first lookup and unchanged
 * afterwards, so the page pointers FindReadPage returns stay valid; an unknown code gives null.
 */
#include <map>

#include "devicedtm/krg60/pages/read_pages.h"

namespace krg60::pages {
namespace {

using ReadPageTable = std::map<std::int32_t, ReadPage>;

// If two pages share a code, emplace keeps the earlier one.
ReadPageTable BuildTable() {
  ReadPageTable table;
  for (auto family :
       {DeviceReadPages, AnalogInputReadPages, AnalogOutputReadPages, TransducerReadPages, DisplayReadPages})
    for (auto& page : family()) table.emplace(page.code, std::move(page));
  return table;
}

}  // namespace

const ReadPage* FindReadPage(std::int32_t code) {
  static const ReadPageTable table = BuildTable();
  const auto found = table.find(code);
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace krg60::pages
