// Read codes 43 to 58: transducer simulation, write locking,
// sensor diagnostics and information, remote seal and flange, polynomials, gains, capacitance,
// monitoring, dead band, calibration points, auto-zero trim and the work polynomial.
#include "devicedtm/ksm/pages/page_rows.h"

namespace ksm::pages {
namespace {

// Shared by codes 49, 50 and 52. The order is part of the contract: page 49 takes the first two
// rows by position, so a row inserted or moved at the front changes that page too.
std::vector<ReadRow> SensorGains() {
  return {{u"TRDPressGain", TRD, 112},
          {u"TRDPressSensorOffset", TRD, 113},
          {u"TRDTempSensorGain", TRD, 114},
          {u"TRDTempSensorOffSet", TRD, 115}};
}

}  // namespace

// Every page here is served to both devices, and differences sit in single rows. Index 95 is read
// as TRDMeasuredType on page 46 for kKsm51 and as TRDRemoteSealNumber on page 47 for kKsm50, so
// the two device marks must stay opposite.
std::vector<ReadPageSource> SensorDiagnosticsPages() {
  // No row gives a read place or a selection, so moving a row changes both the reply and the order
  // of device reads: page 45 reads 103 before 102 and 109 before 108. The TOT rows of page 54 need
  // no device mark, since a layout without that block drops them, leaving six of the eight tags.
  return {
      {43, kBoth, {{u"TRDSimulateEnable", TRD, 75}, {u"TRDSimulateValue", TRD, 76}}},
      {44, kBoth, {{u"WriteProtect", PHY, 134}}},
      // The high values are read before the low ones.
      {45,
       kBoth,
       {{u"SensorValue", TRD, 24},
        {u"PrimaryValue", TRD, 34},
        {u"CapHiValue", TRD, 103},
        {u"CapLoValue", TRD, 102},
        {u"CapHiStatus", TRD, 109},
        {u"CapLoStatus", TRD, 108},
        {u"SensorDiag", TRD, 117},
        {u"TRDSensorUnit", TRD, 30},
        {u"TRDPrimaryValueUnit", TRD, 35}}},
      {46,
       kBoth,
       {{u"SensorManufacturer", TRD, 116},
        {u"SensorConnected", TRD, 110},
        {u"SensorInitialized", TRD, 111},
        {u"TRDSensorType", TRD, 32},
        {u"TRDSensorRangeCode", TRD, 85},
        {u"TRDSensorFillFluid", TRD, 38},
        {u"TRDSensorSerialNumber", TRD, 33},
        {u"TRDSensorDiaMtrl", TRD, 37},
        {u"TRDUpperSnsLimit", TRD, 25},
        {u"TRDLowerSnsLimit", TRD, 26},
        {u"TRDSensorModel", TRD, 86},
        {u"TRDMeasuredType", TRD, 95, kKsm51}}},
      {47,
       kBoth,
       {{u"TRDRemoteSealType", TRD, 92},
        {u"TRDRemoteSealFluid", TRD, 93},
        {u"TRDRemoteSealIsoMtrl", TRD, 94},
        {u"TRDRemoteSealNumber", TRD, 95, kKsm50}}},
      {48,
       kBoth,
       {{u"TRDFlangeType", TRD, 88},
        {u"TRDFlangeMaterial", TRD, 87},
        {u"TRDORingMaterial", TRD, 89},
        {u"TRDDrainVentMaterial", TRD, 91, kKsm50}}},
      {51,
       kBoth,
       {{u"SensorDiag", TRD, 117}, {u"SensorConnected", TRD, 110}, {u"SensorInitialized", TRD, 111}}},
      {53,
       kBoth,
       {{u"SensorValue", TRD, 24},
        {u"CapHiValue", TRD, 103},
        {u"CapLoValue", TRD, 102},
        {u"CapHiStatus", TRD, 109},
        {u"CapLoStatus", TRD, 108},
        {u"SensorValueUnit", TRD, 30}}},
      {54,
       kBoth,
       {{u"SensorValue", TRD, 24},
        {u"PrimaryValue", TRD, 34},
        {u"AIOut", AI, 26},
        {u"TOTOut", TOT, 26},
        {u"SensorValueUnit", TRD, 30},
        {u"PrimaryValueUnit", TRD, 35},
        {u"AIOutUnit", AI, 28},
        {u"TOTOutUnit", TOT, 27}}},
  };
}

// Unlike the group above, this one has a page for a single device: 58 is marked kKsm50 as a whole,
// so its rows need no marks and the other device gets no page 58 at all.
std::vector<ReadPageSource> CalibrationTrimPages() {
  std::vector<ReadRow> polynomial{{u"PolyVersion", TRD, 83}, {u"CoeffPol", TRD, 84}};
  // Held in a variable because the two iterators below must come from the same vector; two
  // separate calls would give two.
  const std::vector<ReadRow> gains = SensorGains();
  // Needs at least two gain rows. Page 49 then reads 83, 84, 112 and 113, the pressure gain and
  // offset without the temperature pair.
  polynomial.insert(polynomial.end(), gains.begin(), gains.begin() + 2);
  return {
      {49, kBoth, polynomial},
      {50, kBoth, gains},
      {52, kBoth, gains},
      {55, kBoth, {{u"BackupRestore", TRD, 79}, {u"TRDDeadBandBypass", TRD, 82}}},
      {56, kBoth, {{u"CalPointHi", TRD, 123}, {u"CalPointLo", TRD, 124}, {u"CalUnit", TRD, 30}}},
      {57,
       kBoth,
       {{u"TRDAzTrimEnable", TRD, 118},
        {u"TRDAzTrimReference", TRD, 119},
        {u"TRDAzTrimNoiseBand", TRD, 120},
        {u"TRDAzTrimTimeAction", TRD, 121},
        {u"TRDAzTrimSelection", TRD, 122}}},
      {58, kKsm50, {{u"TRDWorkPoly", TRD, 126}, {u"TRDCLow", TRD, 127}, {u"TRDCHigh", TRD, 128}}},
  };
}

}  // namespace ksm::pages
