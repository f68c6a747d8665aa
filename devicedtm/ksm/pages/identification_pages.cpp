// Read codes 1 to 9: identification, sensor data, remote seal, flange, primary-value type, scales,
// temperature unit and the 21-point linearization table.
#include "devicedtm/ksm/pages/page_rows.h"

namespace ksm::pages {
namespace {

// Table entry n - 1 of point n, as the device's entry parameter takes it.
constexpr const char16_t* kTableEntries[] = {u"00", u"01", u"02", u"03", u"04", u"05", u"06",
                                             u"07", u"08", u"09", u"0A", u"0B", u"0C", u"0D",
                                             u"0E", u"0F", u"10", u"11", u"12", u"13", u"14"};
constexpr const char16_t* kPointTags[] = {
    u"TRDX1Y1",   u"TRDX2Y2",   u"TRDX3Y3",   u"TRDX4Y4",   u"TRDX5Y5",   u"TRDX6Y6",   u"TRDX7Y7",
    u"TRDX8Y8",   u"TRDX9Y9",   u"TRDX10Y10", u"TRDX11Y11", u"TRDX12Y12", u"TRDX13Y13", u"TRDX14Y14",
    u"TRDX15Y15", u"TRDX16Y16", u"TRDX17Y17", u"TRDX18Y18", u"TRDX19Y19", u"TRDX20Y20", u"TRDX21Y21"};

// Every entry is read through the table's entry selector (55) and its X/Y value (60), whatever
// number of points the device reports.
ReadPageSource LinearizationTable() {
  ReadPageSource page{
      9, kBoth, {{u"TRDLinType", TRD, 49}, {u"TRDNumpoints", TRD, 54}}, "ReadLinearizationTable"};
  for (std::size_t n = 0; n < std::size(kPointTags); ++n)
    page.rows.push_back({kPointTags[n], TRD, 60, kBoth, 0, Selection{TRD, 55, kTableEntries[n]}});
  page.rows.push_back({u"TRDTableStatus", TRD, 59});
  return page;
}

}  // namespace

std::vector<ReadPageSource> IdentificationAndSensorPages() {
  return {
      // The device address is read first and answered ninth.
      {1,
       kBoth,
       {{u"PHYTag", PHY, 118, kBoth, 2},
        {u"PHYManufacturer", PHY, 126, kBoth, 3},
        {u"TRDOrderingCode", TRD, 96, kBoth, 4},
        {u"PHYFirmware", PHY, 124, kBoth, 5},
        {u"PHYHardware", PHY, 125, kBoth, 6},
        {u"PHYDevSerialNumber", PHY, 128, kBoth, 7},
        {u"TRDMainBoardSN", TRD, 99, kBoth, 8},
        {u"PHYGSDIdentNumSelector", PHY, 140, kBoth, 9},
        {u"PHYDevAdd", TRD, 101, kBoth, 1},
        {u"PHYWriteProtection", PHY, 134, kBoth, 10}}},
      {2,
       kBoth,
       {{u"TRDTransducerType", TRD, 86},
        {u"TRDSensorType", TRD, 32},
        {u"TRDSensorRangeCode", TRD, 85},
        {u"TRDSensorFillFluid", TRD, 38},
        {u"TRDSensorSerialNumber", TRD, 33},
        {u"TRDSensorDiaMtrl", TRD, 37}}},
      {3,
       kBoth,
       {{u"TRDRemoteSealType", TRD, 92},
        {u"TRDRemoteSealFluid", TRD, 93},
        {u"TRDRemoteSealIsoMtrl", TRD, 94},
        {u"TRDRemoteSealNumber", TRD, 95, kKsm50}}},
      {4,
       kBoth,
       {{u"TRDFlangeType", TRD, 88},
        {u"TRDFlangeMaterial", TRD, 87},
        {u"TRDORingMaterial", TRD, 89},
        {u"TRDDrainVentMaterial", TRD, 91, kKsm50}}},
      {5,
       kBoth,
       {{u"TRDPVType", TRD, 36},
        {u"TRDLinType", TRD, 49},
        {u"TRDFlowLinSqrt", TRD, 53, kKsm50},
        {u"TRDLowFlowCutOff", TRD, 52, kKsm50}}},
      {6, kBoth, {{u"TRDInputScale", TRD, 50}, {u"TRDPressUnit", TRD, 46}}},
      {7,
       kBoth,
       {{u"TRDOutScale", TRD, 51},
        {u"TRDOutUnit", TRD, 35},
        {u"TRDUpperSnsLimit", TRD, 25},
        {u"TRDLowerSnsLimit", TRD, 26},
        {u"TRDSensorUnit", TRD, 30}}},
      {8, kBoth, {{u"TRDTempUnit", TRD, 44}}},
      LinearizationTable(),
  };
}

}  // namespace ksm::pages
