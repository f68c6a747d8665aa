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
  return {
      InReadOrder(8, "ReadAOScale", kAOSelector, {{S, 27, u"PVScale"}, {S, 54, u"OutScale"}}),
      InReadOrder(9, "ReadAOModeBlock", kAOSelector,
                  {{S, 21, u"Target"}, {S, 22, u"Actual"}, {S, 53, u"OutputMan"}}),
      InReadOrder(10, "ReadAOFailSafe", kAOSelector,
                  {{S, 40, u"FailSafeType"}, {S, 41, u"FailSafeValue"}, {S, 39, u"FailSafeTime"}}),
      InReadOrder(11, "ReadAOReadback", kAOSelector,
                  {{S, 28, u"ReadBackPos"}, {S, 47, u"DiscreteValve"}, {S, 48, u"SetpointDeviation"}}),
      InReadOrder(12, "ReadAOSimulate", kAOSelector, {{S, 51, u"AOSimulate"}}),
      InReadOrder(13, "ReadAOSetpointOperator", kAOSelector,
                  {{S, 21, u"Target"}, {S, 22, u"Actual"}, {S, 25, u"SetpointOperator"}}),
      InReadOrder(14, "ReadAORemoteStation", kAOSelector,
                  {{S, 21, u"Target"},
                   {S, 22, u"Actual"},
                   {S, 30, u"SetpointRemoteStation"},
                   {S, 43, u"RcasOutToRemoteStation"}}),
      ObservePage(32, "ReadAOObserve1", 4),
      ObservePage(33, "ReadAOObserve2", 5),
  };
}

}  // namespace krn40::pages
