// Input channel configuration and observe pages. Channel n keeps five parameters in slot 30 from
// index 24 + 5(n - 1) (primary value, sensor type, sensor connection, reference-junction type,
// scale), its measured type at 40 + n; index 46 is the reference-junction temperature of all three.
// The observe pages add the output and output scale of the AI block in slot n. Read orders differ
// from channel to channel, so each page lists its reads as the device expects them.
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {
namespace {

// Reply: MeasuredType, SensorType, SensorConnection, RJType, OutputScale, each naming its read.
ReadPage Configuration(std::int32_t code, std::string_view handler, std::vector<Address> reads,
                       std::size_t measuredType, std::size_t firstOfGroup) {
  return {.code = code,
          .handler = handler,
          .selector = {},
          .reads = std::move(reads),
          .reply = {{u"MeasuredType", measuredType},
                    {u"SensorType", firstOfGroup},
                    {u"SensorConnection", firstOfGroup + 1},
                    {u"RJType", firstOfGroup + 2},
                    {u"OutputScale", firstOfGroup + 3}}};
}

// Reply: RJTemp, PV, PVScale, OutAI, ScaleAI, each naming its read.
ReadPage Observe(std::int32_t code, std::string_view handler, std::vector<Address> reads, std::size_t rjTemp,
                 std::size_t pv, std::size_t pvScale) {
  return {.code = code,
          .handler = handler,
          .selector = {},
          .reads = std::move(reads),
          .reply = {{u"RJTemp", rjTemp}, {u"PV", pv}, {u"PVScale", pvScale}, {u"OutAI", 3}, {u"ScaleAI", 4}}};
}

}  // namespace

std::vector<ReadPage> InputChannelPages() {
  return {
      Configuration(25, "ReadInputConfiguration1", {{30, 41}, {30, 25}, {30, 26}, {30, 27}, {30, 28}}, 0, 1),
      Configuration(26, "ReadInputConfiguration2", {{30, 42}, {30, 30}, {30, 31}, {30, 32}, {30, 33}}, 0, 1),
      // Channel 3 reads its measured type last.
      Configuration(27, "ReadInputConfiguration3", {{30, 35}, {30, 36}, {30, 37}, {30, 38}, {30, 43}}, 4, 0),
      Observe(29, "ReadAIObserve1", {{30, 24}, {30, 46}, {30, 28}, {1, 26}, {1, 28}}, 1, 0, 2),
      Observe(30, "ReadAIObserve2", {{30, 29}, {30, 46}, {30, 33}, {2, 26}, {2, 28}}, 1, 0, 2),
      // Channel 3 reads the reference-junction temperature after the scale.
      Observe(31, "ReadAIObserve3", {{30, 34}, {30, 38}, {30, 46}, {3, 26}, {3, 28}}, 2, 0, 1),
  };
}

}  // namespace krn40::pages
