/*
 * Gathers the rows of the six write page families into one map keyed by page code, built at the
 * first lookup and only read afterwards.
 */
#include <map>

#include "devicedtm/krn40/pages/write_pages.h"

namespace krn40::pages {
namespace {

using WritePageTable = std::map<std::int32_t, WritePage>;

WritePageTable BuildTable() {
  WritePageTable table;
  // emplace keeps the row already present, so if two families used one code, the earlier family in
  // this list would win.
  for (auto family : {AnalogInputWritePages, AnalogOutputWritePages, Slot30WritePages, DiscreteWritePages,
                      DisplayWritePages, LogicTableWritePages})
    for (auto& page : family()) table.emplace(page.code, std::move(page));
  return table;
}

}  // namespace

const WritePage* FindWritePage(std::int32_t code) {
  // The map never changes once built, so the returned pointer stays valid until the program ends.
  static const WritePageTable table = BuildTable();
  const auto found = table.find(code);
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace krn40::pages
