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
  std::vector<ReadPage> pages = {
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
  };
  for (int n = 1; n <= 8; ++n) pages.push_back(AIObserve(24 + n, n));
  pages.push_back(AIObserve(42, 9));
  pages.push_back(AIObserve(43, 10));
  return pages;
}

std::vector<ReadPage> AnalogOutputReadPages() {
  return {
      InReadOrder(8, "ReadAOBasicSettings", kAOSelector, {{S, 27, u"PVScale"}, {S, 54, u"OutScale"}}),
      InReadOrder(9, "ReadAOModeBlockMan", kAOSelector,
                  {{S, 21, u"Target"}, {S, 22, u"Actual"}, {S, 53, u"OutputMan"}}),
      // The fail-safe time is read last although its index is the lowest.
      InReadOrder(10, "ReadAOFailSafe", kAOSelector,
                  {{S, 40, u"FailSafeType"}, {S, 41, u"FailSafeValue"}, {S, 39, u"FailSafeTime"}}),
      InReadOrder(11, "ReadAOReturnFromTrd", kAOSelector,
                  {{S, 28, u"ReadBackPos"}, {S, 47, u"DiscreteValve"}, {S, 48, u"SetpointDeviation"}}),
      InReadOrder(12, "ReadAOSimulate", kAOSelector, {{S, 51, u"AOSimulate"}}),
      InReadOrder(13, "ReadAOModeBlockSP", kAOSelector,
                  {{S, 21, u"Target"}, {S, 22, u"Actual"}, {S, 25, u"SetpointOperator"}}),
      InReadOrder(14, "ReadAOModeBlockRemote", kAOSelector,
                  {{S, 21, u"Target"},
                   {S, 22, u"Actual"},
                   {S, 30, u"SetpointRemoteStation"},
                   {S, 43, u"RcasOutToRemoteStation"}}),
      AOObserve(33, 1),
      AOObserve(34, 2),
  };
}

}  // namespace krg60::pages
