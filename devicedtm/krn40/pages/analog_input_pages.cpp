// Analog input pages: AI n in slot n (1 to 3), chosen by the block selector.
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {

std::vector<ReadPage> AnalogInputPages() {
  return {
      // The output scale is read before the damping and answered after it.
      {.code = 3,
       .handler = "ReadAIBasicSettings",
       .selector = kAISelector,
       .reads = {{S, 21}, {S, 22}, {S, 30}, {S, 28}, {S, 32}},
       .reply =
           {{u"AITarget", 0}, {u"AIActual", 1}, {u"AIChannel", 2}, {u"AIDamping", 4}, {u"AIScaleOutput", 3}}},
      InReadOrder(4, "ReadAILimits", kAISelector,
                  {{S, 37, u"AIUpperLimAlarm"},
                   {S, 39, u"AIUpperLimWarning"},
                   {S, 43, u"AILowerLimAlarm"},
                   {S, 41, u"AILowerLimWarning"},
                   {S, 35, u"AILimHysteresis"},
                   {S, 28, u"AIUnit"},
                   {S, 23, u"AICurrAlarm"}}),
      InReadOrder(5, "ReadAIFailSafe", kAISelector,
                  {{S, 28, u"AIUnit"}, {S, 33, u"AIFailSafeType"}, {S, 34, u"AIFailSafeValue"}}),
      InReadOrder(6, "ReadAISimulate", kAISelector, {{S, 50, u"AISimulate"}}),
      InReadOrder(7, "ReadAIModeBlock", kAISelector,
                  {{S, 21, u"AITarget"}, {S, 22, u"AIActual"}, {S, 26, u"AIOutput"}, {S, 23, u"AIAlarm"}}),
      InReadOrder(34, "ReadAIOutput", kAISelector, {{S, 26, u"AIOutput"}, {S, 23, u"AIAlarm"}}),
  };
}

}  // namespace krn40::pages
