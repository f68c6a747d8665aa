// Every read page of the KHX70-PP: the (slot, index) reads in device order and
// the reply's tags, each with the parameter whose value it carries (none: always empty).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace khx70::test {

// The address of one device parameter. Equality compares both numbers, which lets whole read
// sequences be compared and one parameter be singled out as missing.
struct Parameter {
  std::int32_t slot = 0;
  std::int32_t index = 0;
  bool operator==(const Parameter&) const = default;
};

struct ExpectedElement {
  std::u16string tag;
  // Without a value the element is still expected in the reply, but empty. WireComp1 and WireComp2
  // on page 28 are such elements, which is why that page has 13 reads and 15 reply elements.
  std::optional<Parameter> from;
};

// Reads and reply are separate lists because their orders can differ: page 2 reads (2, 140) first
// but answers it last, as PHYDevAdd. The code is the one the control requests, and the reply comes
// back under a hundred times that number, so 28 is answered as 2800.
struct ReadCase {
  std::int32_t code = 0;
  // Must hold at least one entry, since the failed-read test takes the last one as the parameter
  // to remove.
  std::vector<Parameter> reads;
  std::vector<ExpectedElement> reply;
};

// A page whose reply follows its reads.
inline ReadCase InOrder(std::int32_t code, const std::vector<std::pair<Parameter, std::u16string>>& rows) {
  // One pass fills both lists, so they have equal length and order. A page that answers in another
  // order, or with an element that has no source, has to be written out in full instead.
  ReadCase c{code, {}, {}};
  for (const auto& [parameter, tag] : rows) {
    c.reads.push_back(parameter);
    c.reply.push_back({tag, parameter});
  }
  return c;
}

// For pages that stay within one slot: each index is paired with that slot before the rows go to
// InOrder. InSlot(33, 5, ...) with index 48 thus expects the single read (5, 48).
inline ReadCase InSlot(std::int32_t code, std::int32_t slot,
                       const std::vector<std::pair<std::int32_t, std::u16string>>& rows) {
  std::vector<std::pair<Parameter, std::u16string>> tagged;
  for (const auto& [index, tag] : rows) tagged.push_back({{slot, index}, tag});
  return InOrder(code, tagged);
}

// Builds 34 cases: six written out, ten for the transducers, fourteen for the AI blocks and four
// for the display lines. Codes must be unique, because the test names are made from them. Code 35
// is left out, since its parameter depends on the request's attributes and has its own tests.
inline std::vector<ReadCase> ReadCases() {
  std::vector<ReadCase> cases = {
      InOrder(1, {{{1, 118}, u"PHYTag"},
                  {{1, 126}, u"PHYManufacturer"},
                  {{1, 127}, u"PHYDeviceID"},
                  {{3, 89}, u"TRDOrderingCode"},
                  {{1, 124}, u"PHYFirmware"},
                  {{1, 125}, u"PHYHardware"},
                  {{1, 128}, u"PHYDevSerialNumber"},
                  {{3, 88}, u"TRDMainBoardSN"},
                  {{1, 140}, u"PHYGSDIdentNumSelector"},
                  {{1, 134}, u"PHYWriteProtection"}}),
      {2,
       {{2, 140}, {2, 131}, {1, 119}, {2, 129}, {2, 81}, {2, 80}, {1, 140}},
       {{u"TRDOrderingCode", Parameter{2, 131}},
        {u"PHYDevSerialNumber", Parameter{1, 119}},
        {u"TRDMainBoardSN", Parameter{2, 129}},
        {u"TRDActuatorSN", Parameter{2, 81}},
        {u"TRDValveSN", Parameter{2, 80}},
        {u"PHYGSDIdentNumSelector", Parameter{1, 140}},
        {u"PHYDevAdd", Parameter{2, 140}}}},
      InOrder(8, {{{3, 86}, u"BackupRestore"},
                  {{1, 140}, u"GSDIdentNumber"},
                  {{1, 135}, u"FactoryReset"},
                  {{1, 143}, u"USERIdentNumber"},
                  {{1, 145}, u"Agile"}}),
      {28,
       {{3, 49},
        {3, 30},
        {3, 52},
        {4, 30},
        {4, 52},
        {3, 35},
        {3, 36},
        {3, 28},
        {3, 78},
        {4, 78},
        {3, 26},
        {3, 24},
        {3, 27}},
       {{u"SVVal", Parameter{3, 49}},
        {u"SensorType1", Parameter{3, 30}},
        {u"SensorConn1", Parameter{3, 52}},
        {u"WireComp1", std::nullopt},
        {u"SensorType2", Parameter{4, 30}},
        {u"SensorConn2", Parameter{4, 52}},
        {u"WireComp2", std::nullopt},
        {u"Bias1", Parameter{3, 35}},
        {u"Bias2", Parameter{3, 36}},
        {u"Meas_Type", Parameter{3, 28}},
        {u"ScaleTRD1", Parameter{3, 78}},
        {u"ScaleTRD2", Parameter{4, 78}},
        {u"SVVal1", Parameter{3, 26}},
        {u"PVVal", Parameter{3, 24}},
        {u"SVVal2", Parameter{3, 27}}}},
      InSlot(33, 5, {{48, u"LCDSwitch"}}),
      InSlot(34, 5, {{49, u"LCDBargraph"}}),
  };
  // Transducer pages: 3-9 for transducer 1 (slot 3), 10-15 for transducer 2 (slot 4).
  for (auto [configuration, scale, lower, upper, primary, slot] :
       {std::tuple{3, 4, 6, 7, 9, 3}, std::tuple{10, 11, 13, 14, 15, 4}}) {
    // The two passes differ only in page code and slot: code 3 expects (3, 28), (3, 84), (3, 30)
    // and so on, and code 10 the same indexes in slot 4.
    cases.push_back(InSlot(configuration, slot,
                           {{28, u"MeasuredType"},
                            {84, u"SensorTrdNum"},
                            {30, u"SensorType"},
                            {52, u"ConnectionType"},
                            {50, u"SVAction"}}));
    cases.push_back(
        InSlot(scale, slot, {{78, u"OuputScales"}, {35, u"BiasChannel1"}, {36, u"BiasChannel2"}}));
    // The lower and upper pages share four of their six reads and differ in the limit and the
    // calibration point: 38 and 80 here, 37 and 79 on the upper page.
    cases.push_back(InSlot(lower, slot,
                           {{30, u"SensorType"},
                            {52, u"ConnectionType"},
                            {38, u"LowerSnsLimit"},
                            {80, u"LowerCalibPoint"},
                            {24, u"PV"},
                            {25, u"PVUnit"}}));
    cases.push_back(InSlot(upper, slot,
                           {{30, u"SensorType"},
                            {52, u"ConnectionType"},
                            {37, u"UpperSnsLimit"},
                            {79, u"UpperCalibPoint"},
                            {24, u"PV"},
                            {25, u"PVUnit"}}));
    // With a single read, the failed-read test leaves this page's whole reply empty, yet the reply
    // must still arrive under the page's own code.
    cases.push_back(InSlot(primary, slot, {{24, u"PV"}}));
  }
  // AI pages: 16-20 and 26, 36 for AI block 1 (slot 1, transducer 1), 21-25 and 27, 37 for AI 2.
  for (auto [basic, limits, failSafe, simulate, mode, overview, output, ai, trd] :
       {std::tuple{16, 17, 18, 19, 20, 26, 36, 1, 3}, std::tuple{21, 22, 23, 24, 25, 27, 37, 2, 4}}) {
    // Written out because the last two swap places: index 28 is read before 32, but the reply puts
    // AIDamping from 32 ahead of AIScaleOutput from 28.
    cases.push_back({basic,
                     {{ai, 21}, {ai, 22}, {ai, 30}, {ai, 28}, {ai, 32}},
                     {{u"AITarget", Parameter{ai, 21}},
                      {u"AIActual", Parameter{ai, 22}},
                      {u"AIChannel", Parameter{ai, 30}},
                      {u"AIDamping", Parameter{ai, 32}},
                      {u"AIScaleOutput", Parameter{ai, 28}}}});
    // The indexes are not in ascending order: 43 is read before 41, and 23 comes last. The
    // sequence is compared exactly, so sorting these rows would fail the test.
    cases.push_back(InSlot(limits, ai,
                           {{37, u"AIUpperLimAlarm"},
                            {39, u"AIUpperLimWarning"},
                            {43, u"AILowerLimAlarm"},
                            {41, u"AILowerLimWarning"},
                            {35, u"AILimHysteresis"},
                            {28, u"AIUnit"},
                            {23, u"AICurrAlarm"}}));
    cases.push_back(
        InSlot(failSafe, ai, {{28, u"AIUnit"}, {33, u"AIFailSafeType"}, {34, u"AIFailSafeValue"}}));
    cases.push_back(InSlot(simulate, ai, {{50, u"AISimulate"}}));
    cases.push_back(
        InSlot(mode, ai, {{21, u"AITarget"}, {22, u"AIActual"}, {26, u"AIOutput"}, {23, u"AIAlarm"}}));
    // This page mixes two slots, so it gives full addresses. Code 26 starts with (1, 50), (3, 24),
    // (1, 30), and code 27 with (2, 50), (4, 24), (2, 30). The AI block and its transducer must
    // therefore stay paired in the tuples above.
    cases.push_back(InOrder(overview, {{{ai, 50}, u"AISimulate"},
                                       {{trd, 24}, u"AIPrimaryValue"},
                                       {{ai, 30}, u"AIChannel"},
                                       {{ai, 27}, u"AIPVScale"},
                                       {{trd, 25}, u"AIPVUnit"},
                                       {{ai, 21}, u"AIModeBlock"},
                                       {{ai, 32}, u"AIDamping"},
                                       {{ai, 33}, u"AIFailSafeType"},
                                       {{ai, 34}, u"AIFailSafeVal"},
                                       {{ai, 28}, u"AIScaleOut"},
                                       {{ai, 26}, u"AIOut"},
                                       {{ai, 23}, u"AIAlarm"}}));
    cases.push_back(InSlot(output, ai, {{26, u"AIOutput"}, {23, u"AIAlarm"}}));
  }
  // Display lines: 29-31 six parameters from 24, 30 and 36; 32 five from 50.
  const std::u16string lineTags[] = {u"LCDFunctionBlock", u"LCDRelIndex", u"LCDElement",
                                     u"LCDMnemonic",      u"LCDDecPoint", u"LCDAlphaNum"};
  for (auto [code, first, count] :
       {std::tuple{29, 24, 6}, std::tuple{30, 30, 6}, std::tuple{31, 36, 6}, std::tuple{32, 50, 5}}) {
    std::vector<std::pair<std::int32_t, std::u16string>> rows;
    // The count may not exceed the six tags. Code 30 gives indexes 30 to 35 with all of them,
    // while code 32 gives 50 to 54 and so stops before LCDAlphaNum.
    for (int k = 0; k < count; ++k) rows.push_back({first + k, lineTags[k]});
    cases.push_back(InSlot(code, 5, rows));
  }
  return cases;
}

}  // namespace khx70::test
