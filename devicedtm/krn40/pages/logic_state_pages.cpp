// The logic section's other read pages: logic lines 21-60, the logic check with the error the device
// reports, the state of each timer and counter, and the flip-flop outputs, all in slot 30.
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {
namespace {

constexpr std::int32_t kLogicSlot = 30;

// A timer or counter keeps its setting, its running value and its output at three indexes in a
// row; every such page answers the same tags, so only the reply code names the element.
ReadPage ElementState(std::int32_t code, std::string_view handler, std::int32_t first) {
  return InReadOrder(
      code, handler, {},
      {{kLogicSlot, first, u"Pst"}, {kLogicSlot, first + 1, u"Cta"}, {kLogicSlot, first + 2, u"Out"}});
}

}  // namespace

std::vector<ReadPage> LogicStatePages() {
  return {
      LogicLines(47, "ReadLogic21To30", 21),
      LogicLines(48, "ReadLogic31To40", 31),
      LogicLines(49, "ReadLogic41To50", 41),
      LogicLines(50, "ReadLogic51To60", 51),
      // The two settings the logic write page sets come first, the device's error report after them.
      InReadOrder(51, "ReadLogicCheck", {},
                  {{kLogicSlot, 162, u"LogicCheck"},
                   {kLogicSlot, 165, u"ChangeOption"},
                   {kLogicSlot, 163, u"ErrorLine"},
                   {kLogicSlot, 164, u"ErrorCode"}}),
      ElementState(52, "ReadTimerOnDelayState", 85),
      ElementState(53, "ReadTimerOffDelayState", 88),
      ElementState(54, "ReadTimerPstDelayState", 91),
      ElementState(55, "ReadCounterUpState", 94),
      ElementState(56, "ReadCounterDownState", 97),
      InReadOrder(57, "ReadFlipFlops", {}, {{kLogicSlot, 100, u"RsOut"}, {kLogicSlot, 101, u"SrOut"}}),
  };
}

}  // namespace krn40::pages
