// Write pages of slot 30 beside the logic table: the three input channels, the logic settings and
// the setting of each timer and counter. Input channel n keeps its four settings from index
// 25 + 5(n - 1) and its measured type apart at 40 + n, which goes first.
#include "devicedtm/krn40/pages/write_pages.h"

namespace krn40::pages {
namespace {

constexpr std::int32_t kSlot = 30;

WritePage InputConfiguration(std::int32_t code, std::string_view handler, std::int32_t channel) {
  const std::int32_t first = 25 + 5 * (channel - 1);
  return {code,
          handler,
          {},
          false,
          InAttributeOrder({{kSlot, 40 + channel},
                            {kSlot, first},
                            {kSlot, first + 1},
                            {kSlot, first + 2},
                            {kSlot, first + 3}})};
}

WritePage LogicSettings() {
  std::vector<Address> to{{kSlot, 21}, {kSlot, 54}};
  for (std::int32_t n = 1; n <= 8; ++n) to.push_back({kSlot, 62 + n});  // FailSafeD1..8
  return {33, "WriteLogicSettings", {}, false, InAttributeOrder(to)};
}

// A timer or counter setting: the first of the element's three indexes.
WritePage ElementSetting(std::int32_t code, std::string_view handler, std::int32_t index) {
  return {code, handler, {}, false, InAttributeOrder({{kSlot, index}})};
}

}  // namespace

std::vector<WritePage> Slot30WritePages() {
  return {
      InputConfiguration(14, "WriteInputConfiguration1", 1),
      InputConfiguration(15, "WriteInputConfiguration2", 2),
      InputConfiguration(16, "WriteInputConfiguration3", 3),
      LogicSettings(),
      ElementSetting(34, "WriteTimerOnDelay", 85),
      ElementSetting(35, "WriteTimerOffDelay", 88),
      ElementSetting(36, "WriteTimerPstDelay", 91),
      ElementSetting(37, "WriteCounterUp", 94),
      ElementSetting(38, "WriteCounterDown", 97),
  };
}

}  // namespace krn40::pages
