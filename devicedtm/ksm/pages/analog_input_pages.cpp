// Read codes 10 to 20: the AI block (basic settings, limits, fail-safe, simulation, mode) and the
// transducer's unit, calibration and characteristic-curve pages.
#include "devicedtm/ksm/pages/page_rows.h"

namespace ksm::pages {

// Rows stand in the order of the answer; on page 10 the last number gives the reading order
// instead, so AIScaleOutput with 4 is read before AIDamping with 5 though listed after it. Those
// numbers run from 1 to 7 without a gap or repeat, which a new row has to respect. Rows name
// blocks, so a TRD row goes to slot 3 on the KSM50-P and slot 2 on the KSM51-P. One parameter may
// appear under several tags: AI index 28 is AIScaleOutput on page 10 but AIUnit on pages 11 and
// 12.
std::vector<ReadPageSource> AnalogInputAndCalibrationPages() {
  return {
      // The output scale is read before the damping but answered after it.
      {10,
       kBoth,
       {{u"AITarget", AI, 21, kBoth, 1},
        {u"AIActual", AI, 22, kBoth, 2},
        {u"AIChannel", AI, 30, kBoth, 3},
        {u"AIDamping", AI, 32, kBoth, 5},
        {u"AIScaleOutput", AI, 28, kBoth, 4},
        {u"PVScale", AI, 27, kBoth, 6},
        {u"PVUnitScale", TRD, 35, kBoth, 7}}},
      {11,
       kBoth,
       {{u"AIUpperLimAlarm", AI, 37},
        {u"AIUpperLimWarning", AI, 39},
        {u"AILowerLimAlarm", AI, 43},
        {u"AILowerLimWarning", AI, 41},
        {u"AILimHysteresis", AI, 35},
        {u"AIUnit", AI, 28},
        {u"AICurrAlarm", AI, 23}}},
      {12, kBoth, {{u"AIUnit", AI, 28}, {u"AIFailSafeType", AI, 33}, {u"AIFailSafeValue", AI, 34}}},
      {13, kBoth, {{u"AISimulate", AI, 50}}},
      {14,
       kBoth,
       {{u"AITarget", AI, 21}, {u"AIActual", AI, 22}, {u"AIOutput", AI, 26}, {u"AIAlarm", AI, 23}}},
      {15, kBoth, {{u"TRDUnit", TRD, 30}}},
      {16,
       kBoth,
       {{u"TRDLowerSnsLimit", TRD, 26},
        {u"TRDMinSpan", TRD, 29},
        {u"TRDLowerCalibPoint", TRD, 28},
        {u"TRDPressure", TRD, 31},
        {u"TRDUnit", TRD, 30},
        {u"TRDOperResult", TRD, 78}}},
      {17,
       kBoth,
       {{u"TRDUpperSnsLimit", TRD, 25},
        {u"TRDMinSpan", TRD, 29},
        {u"TRDUpperCalibPoint", TRD, 27},
        {u"TRDPressure", TRD, 31},
        {u"TRDUnit", TRD, 30},
        {u"TRDOperResult", TRD, 78}}},
      {18, kBoth, {{u"TRDUnitTemp", TRD, 44}}},
      {19,
       kBoth,
       {{u"TRDMaxTemp", TRD, 63},
        {u"TRDMinTemp", TRD, 64},
        {u"TRDCalTempPoint", TRD, 77},
        {u"TRDTempVal", TRD, 43}}},
      {20,
       kBoth,
       {{u"TRDCharOperation", TRD, 104},
        {u"TRDPVOut", TRD, 34},
        {u"TRDCurveX", TRD, 105},
        {u"TRDCurveY", TRD, 106},
        {u"TRDCurveLenght", TRD, 107},
        {u"TRDUnit", TRD, 30}}},
  };
}

}  // namespace ksm::pages
