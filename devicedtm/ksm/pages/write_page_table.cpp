// The write pages of both pressure transmitters, every write code but 6 (the linearization-table
// download has a sequence of its own). Values are written as the control sent them: the device's
// bytes as hex text, "None" included, except where a row names a condition.
#include "devicedtm/ksm/pages/page_rows.h"

namespace ksm::pages {
namespace {

WritePageSource DisplayLine(std::int32_t code, std::string_view handler, std::uint8_t first, int values) {
  WritePageSource page{{code}, handler, kBoth, {}};
  for (int k = 0; k < values; ++k) page.rows.push_back({LCD, static_cast<std::uint8_t>(first + k), k + 1});
  return page;
}

}  // namespace

std::vector<WritePageSource> WritePageSources() {
  return {
      {{1}, "WriteIdentification", kBoth, {{PHY, 118, 1}, {PHY, 134, 2}}},
      // The KSM51-P has no square-root point and no low-flow cut-off.
      {{2},
       "WritePrimaryValueType",
       kBoth,
       {{TRD, 36, 1}, {TRD, 49, 2}, {TRD, 53, 3, kKsm50}, {TRD, 52, 4, kKsm50}}},
      {{3}, "WriteInputScale", kBoth, {{TRD, 46, 2}, {TRD, 50, 1}}},  // the unit before the scale
      {{4}, "WriteOutputScale", kBoth, {{TRD, 51, 1}}},               // Attribute2 is not written
      {{5, 13}, "WriteTemperatureUnit", kBoth, {{TRD, 44, 1}}},
      {{7}, "WriteAIBasicSettings", kBoth, {{AI, 21, 1}, {AI, 30, 2}, {AI, 32, 3}, {AI, 28, 4}}},
      {{8}, "WriteAILimits", kBoth, {{AI, 37, 1}, {AI, 39, 2}, {AI, 43, 3}, {AI, 41, 4}, {AI, 35, 5}}},
      {{9}, "WriteAIFailSafe", kBoth, {{AI, 33, 1}, {AI, 34, 2}}},
      {{10}, "WriteAISimulate", kBoth, {{AI, 50, 1}}},
      {{11}, "WriteAIModeBlock", kBoth, {{AI, 21, 2}, {AI, 26, 1}}},  // the mode before the output
      {{12}, "WriteTransducerUnit", kBoth, {{TRD, 30, 1}}},
      {{14}, "WriteLowerCalibrationPoint", kBoth, {{TRD, 28, 1}}},
      {{15}, "WriteUpperCalibrationPoint", kBoth, {{TRD, 27, 1}}},
      {{16}, "WriteCalibrationTemperaturePoint", kBoth, {{TRD, 77, 1}}},
      {{17}, "WriteTotalizerBasicSettings", kKsm50, {{TOT, 21, 1}, {TOT, 30, 2}, {TOT, 28, 3}, {TOT, 27, 4}}},
      {{18},
       "WriteTotalizerLimits",
       kKsm50,
       {{TOT, 34, 1}, {TOT, 35, 2}, {TOT, 37, 3}, {TOT, 36, 4}, {TOT, 33, 5}}},
      {{19}, "WriteTotalizerFailSafe", kKsm50, {{TOT, 31, 1}}},
      {{20}, "WriteTotalizerPreset", kKsm50, {{TOT, 29, 1}, {TOT, 32, 2}}},
      {{21}, "WriteTotalizerModeBlock", kKsm50, {{TOT, 21, 1}}},
      // The curve's points and length first, the operation that takes them last.
      {{22, 31},
       "WriteCharacteristicCurve",
       kBoth,
       {{TRD, 105, 2}, {TRD, 106, 3}, {TRD, 107, 1}, {TRD, 104, 4}}},
      {{23, 30}, "WriteCharacteristicOperation", kBoth, {{TRD, 104, 1}}},
      DisplayLine(24, "WriteLCDLine1", 24, 6),
      DisplayLine(25, "WriteLCDLine2", 30, 6),
      DisplayLine(26, "WriteLCDLine3", 36, 6),
      DisplayLine(27, "WriteLCDLine4", 50, 5),
      {{28}, "WriteLCDSwitch", kBoth, {{LCD, 48, 1}}},
      {{29}, "WriteLCDBargraph", kBoth, {{LCD, 49, 1}}},
      {{32}, "WriteBackupRestore", kBoth, {{TRD, 79, 1}}},
      {{33},
       "WriteIdentNumber",
       kBoth,
       {{PHY, 140, 1}, {PHY, 143, 2, kBoth, {2, u"None", false}}, {PHY, 145, 3}}},
      {{34}, "WriteFactoryReset", kBoth, {{PHY, 135, 1}}},
      {{35}, "WriteTransducerSimulate", kBoth, {{TRD, 75, 1}, {TRD, 76, 2}}},
      {{36}, "WriteWriteProtect", kBoth, {{PHY, 134, 1}}},
      {{37},
       "WriteSensorInformation",
       kBoth,
       {{TRD, 116, 1},
        {TRD, 110, 2},
        {TRD, 111, 3},
        {TRD, 32, 4},
        {TRD, 85, 5},
        {TRD, 38, 6},
        {TRD, 33, 7},
        {TRD, 37, 8},
        {TRD, 86, 9},
        {TRD, 95, 10, kKsm51}}},  // the measured type, which only the KSM51-P keeps at 95
      {{38}, "WriteRemoteSeal", kBoth, {{TRD, 92, 1}, {TRD, 93, 2}, {TRD, 94, 3}, {TRD, 95, 4, kKsm50}}},
      {{39}, "WriteFlange", kBoth, {{TRD, 88, 1}, {TRD, 87, 2}, {TRD, 89, 3}, {TRD, 91, 4, kKsm50}}},
      {{40}, "WritePolynomial", kBoth, {{TRD, 83, 1}, {TRD, 84, 2}}},
      {{41}, "WriteSensorGains", kBoth, {{TRD, 112, 1}, {TRD, 113, 2}, {TRD, 114, 3}, {TRD, 115, 4}}},
      {{42}, "WriteOutputUnit", kBoth, {{TRD, 35, 2}}},  // Attribute1 is not written
      {{43}, "WriteDeadBandBypass", kBoth, {{TRD, 82, 1}}},
      {{44}, "WriteCalibrationPoints", kBoth, {{TRD, 123, 1}, {TRD, 124, 2}}},
      {{45},
       "WriteAutoZeroTrim",
       kBoth,
       {{TRD, 118, 1}, {TRD, 119, 2}, {TRD, 120, 3}, {TRD, 121, 4}, {TRD, 122, 5}}},
      // Attribute3 chooses which of C low and C high takes Attribute2.
      {{46},
       "WriteWorkPolynomial",
       kKsm50,
       {{TRD, 126, 1}, {TRD, 127, 2, kKsm50, {3, u"Low", true}}, {TRD, 128, 2, kKsm50, {3, u"Low", false}}}},
  };
}

}  // namespace ksm::pages
