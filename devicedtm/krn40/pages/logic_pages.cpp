// Logic, timer and counter pages: the logic section of the block in slot 30. Logic line n is at
// index 101 + n, ten lines a page; the five timers and counters are triples from index 85, whose
// first index is the setting these pages read.
#include "com/text.h"
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {
namespace {

constexpr std::int32_t kLogicSlot = 30;

ReadPage Settings() {
  std::vector<TaggedRead> rows{{kLogicSlot, 21, u"Target"}, {kLogicSlot, 54, u"LogicBlock"}};
  for (int n = 1; n <= 8; ++n) rows.push_back({kLogicSlot, 62 + n, u"FailSafeD" + com::FormatDecimal(n)});
  return InReadOrder(39, "ReadLogicSettings", {}, std::move(rows));
}

ReadPage Setting(std::int32_t code, std::string_view handler, std::int32_t index, std::u16string tag) {
  return InReadOrder(code, handler, {}, {{kLogicSlot, index, std::move(tag)}});
}

}  // namespace

ReadPage LogicLines(std::int32_t code, std::string_view handler, int firstLine) {
  std::vector<TaggedRead> rows;
  for (int n = firstLine; n < firstLine + 10; ++n)
    rows.push_back({kLogicSlot, 101 + n, u"Logic" + com::FormatDecimal(n)});
  return InReadOrder(code, handler, {}, std::move(rows));
}

std::vector<ReadPage> LogicPages() {
  return {
      Settings(),
      Setting(40, "ReadTimerOnDelay", 85, u"TimerOnDelay"),
      Setting(41, "ReadTimerOffDelay", 88, u"TimerOffDelay"),
      Setting(42, "ReadTimerPstDelay", 91, u"TimerPstDelay"),
      Setting(43, "ReadCounterUp", 94, u"CounterUp"),
      Setting(44, "ReadCounterDown", 97, u"CounterDown"),
      LogicLines(45, "ReadLogic1To10", 1),
      LogicLines(46, "ReadLogic11To20", 11),
  };
}

}  // namespace krn40::pages
