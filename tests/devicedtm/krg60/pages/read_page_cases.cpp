/*
 * Builds the table of expected device traffic and replies that the read page tests run through and
 * count. Pages with a layout of their own are literal rows; families of pages that repeat one
 * layout at shifted indexes are appended by loops. InOrder derives the device reads from the reply
 * elements, so a page states its reads separately only where the two orders differ. The table
 * holds addresses and no values: the expected value is looked up by address when a test runs.
 */
#include "read_page_cases.h"

#include "com/text.h"

namespace krg60::test {
namespace {

// A page whose reply follows its reads.
ReadCase InOrder(std::u16string code, std::vector<std::u16string> attributes,
                 const std::vector<std::pair<std::u16string, SlotIndex>>& elements) {
  // The reads start empty and are filled from the addresses of the elements, so both lists have
  // the same length and order. Page 8, with PVScale at (12,27) and OutScale at (12,54), gets the
  // reads (12,27), (12,54).
  ReadCase c{std::move(code), std::move(attributes), {}, elements};
  for (const auto& [tag, at] : elements) c.reads.push_back(at);
  return c;
}

std::u16string Code(int n) {
  return com::FormatDecimal(n);
}

}  // namespace

std::vector<ReadCase> ReadCases() {
  // Pages 2 and 3 are spelled out because their reply order is not their read order: page 2 reads
  // (2,140) first but answers it last as PHYDevAdd, and page 3 reads (10,28) before (10,32) but
  // answers them the other way round. The 24 literal rows and the 26 from the loops give each code
  // from 1 to 50 once.
  std::vector<ReadCase> cases = {
      InOrder(u"1", {},
              {{u"PHYTag", {1, 118}},
               {u"PHYManufacturer", {1, 126}},
               {u"PHYDeviceID", {1, 127}},
               {u"TRDOrderingCode", {13, 76}},
               {u"PHYFirmware", {1, 124}},
               {u"PHYHardware", {1, 125}},
               {u"PHYDevSerialNumber", {1, 128}},
               {u"TRDMainBoardSN", {13, 75}},
               {u"PHYGSDIdentNumSelector", {1, 140}},
               {u"PHYWriteProtection", {1, 134}}}),
      {u"2",
       {},
       {{2, 140}, {2, 131}, {1, 119}, {2, 129}, {2, 81}, {2, 80}, {1, 140}},
       {{u"TRDOrderingCode", {2, 131}},
        {u"PHYDevSerialNumber", {1, 119}},
        {u"TRDMainBoardSN", {2, 129}},
        {u"TRDActuatorSN", {2, 81}},
        {u"TRDValveSN", {2, 80}},
        {u"PHYGSDIdentNumSelector", {1, 140}},
        {u"PHYDevAdd", {2, 140}}}},
      {u"3",
       {u"10"},
       {{10, 21}, {10, 22}, {10, 30}, {10, 28}, {10, 32}},
       {{u"AITarget", {10, 21}},
        {u"AIActual", {10, 22}},
        {u"AIChannel", {10, 30}},
        {u"AIDamping", {10, 32}},
        {u"AIScaleOutput", {10, 28}}}},
      InOrder(u"4", {u"2"},
              {{u"AIUpperLimAlarm", {2, 37}},
               {u"AIUpperLimWarning", {2, 39}},
               {u"AILowerLimAlarm", {2, 43}},
               {u"AILowerLimWarning", {2, 41}},
               {u"AILimHysteresis", {2, 35}},
               {u"AIUnit", {2, 28}},
               {u"AICurrAlarm", {2, 23}}}),
      InOrder(u"5", {u"3"},
              {{u"AIUnit", {3, 28}}, {u"AIFailSafeType", {3, 33}}, {u"AIFailSafeValue", {3, 34}}}),
      InOrder(u"6", {u"None"}, {{u"AISimulate", {1, 50}}}),
      InOrder(
          u"7", {u"7"},
          {{u"AITarget", {7, 21}}, {u"AIActual", {7, 22}}, {u"AIOutput", {7, 26}}, {u"AIAlarm", {7, 23}}}),
      InOrder(u"8", {u"12"}, {{u"PVScale", {12, 27}}, {u"OutScale", {12, 54}}}),
      InOrder(u"9", {u"11"}, {{u"Target", {11, 21}}, {u"Actual", {11, 22}}, {u"OutputMan", {11, 53}}}),
      InOrder(u"10", {u"12"},
              {{u"FailSafeType", {12, 40}}, {u"FailSafeValue", {12, 41}}, {u"FailSafeTime", {12, 39}}}),
      InOrder(u"11", {u"011"},
              {{u"ReadBackPos", {11, 28}}, {u"DiscreteValve", {11, 47}}, {u"SetpointDeviation", {11, 48}}}),
      InOrder(u"12", {u""}, {{u"AOSimulate", {11, 51}}}),
      InOrder(u"13", {u"12"},
              {{u"Target", {12, 21}}, {u"Actual", {12, 22}}, {u"SetpointOperator", {12, 25}}}),
      InOrder(u"14", {u"12"},
              {{u"Target", {12, 21}},
               {u"Actual", {12, 22}},
               {u"SetpointRemoteStation", {12, 30}},
               {u"RcasOutToRemoteStation", {12, 43}}}),
      InOrder(u"23", {}, {{u"MeasuredType", {13, 64}}, {u"OutputScale", {13, 66}}}),
      InOrder(u"24", {}, {{u"MeasuredType", {13, 67}}, {u"OutputScale", {13, 69}}}),
      InOrder(u"33", {},
              {{u"PV", {13, 65}},
               {u"PVScale", {13, 66}},
               {u"OutAO", {11, 53}},
               {u"ScaleAO", {11, 54}},
               {u"ReadBackPos", {11, 28}}}),
      InOrder(u"34", {},
              {{u"PV", {13, 68}},
               {u"PVScale", {13, 69}},
               {u"OutAO", {12, 53}},
               {u"ScaleAO", {12, 54}},
               {u"ReadBackPos", {12, 28}}}),
      InOrder(u"39", {}, {{u"LCDSwitch", {14, 72}}}),
      InOrder(u"40", {}, {{u"LCDBargraph", {14, 73}}}),
      InOrder(u"41", {u"Analog Input 3", u"Target Mode"}, {{u"ParamValue", {3, 21}}}),
      InOrder(u"42", {},
              {{u"PV", {13, 65}}, {u"PVScale", {13, 66}}, {u"OutAI", {9, 26}}, {u"ScaleAI", {9, 28}}}),
      InOrder(u"43", {},
              {{u"PV", {13, 68}}, {u"PVScale", {13, 69}}, {u"OutAI", {10, 26}}, {u"ScaleAI", {10, 28}}}),
      InOrder(u"44", {},
              {{u"BackupRestore", {13, 74}}, {u"GSDIdentNumber", {1, 140}}, {u"FactoryReset", {1, 135}}}),
  };
  // Transducer inputs 1-8: sensor type and output scale, five indexes apart from 25 and 28.
  const int sensorTypes[] = {25, 30, 35, 40, 45, 50, 55, 60};
  // Codes 15 to 22. For n = 3 the code is 17, and slot 13 is read at 35 for the sensor type and at
  // 35 + 3 = 38 for the output scale. The code alone selects the input; the attribute 3 is the
  // same for all eight and moves no address.
  for (int n = 1; n <= 8; ++n)
    cases.push_back(
        InOrder(Code(14 + n), {u"3"},
                {{u"SensorType", {13, sensorTypes[n - 1]}}, {u"OutputScale", {13, sensorTypes[n - 1] + 3}}}));
  // Observe views of AI 1-8: the input's primary value and output scale, then the AI's output.
  const int primaryValues[] = {24, 29, 34, 39, 44, 49, 54, 59};
  // Codes 25 to 32, where n is both the input and the slot of its AI. For n = 2, code 26 reads
  // (13,29), (13,33), (2,26) and (2,28); 33 is the index that code 16 reads as its output scale.
  for (int n = 1; n <= 8; ++n)
    cases.push_back(InOrder(Code(24 + n), {},
                            {{u"PV", {13, primaryValues[n - 1]}},
                             {u"PVScale", {13, primaryValues[n - 1] + 4}},
                             {u"OutAI", {n, 26}},
                             {u"ScaleAI", {n, 28}}}));
  // Display monitors 1-10 (codes 35-38, 45-50), six indexes from their first one.
  const std::pair<int, int> monitors[] = {{35, 24}, {36, 30}, {37, 36}, {38, 42}, {45, 48},
                                          {46, 54}, {47, 60}, {48, 66}, {49, 79}, {50, 85}};
  // The pairs are listed because neither sequence runs through: codes jump from 38 to 45, and
  // first indexes from 66 to 79, past 72 and 73, which pages 39 and 40 read. Code 49 has b = 79
  // and reads 79 to 84 in slot 14.
  for (const auto& [code, b] : monitors)
    cases.push_back(InOrder(Code(code), {u"3"},
                            {{u"LCDFunctionBlock", {14, b}},
                             {u"LCDRelIndex", {14, b + 1}},
                             {u"LCDElement", {14, b + 2}},
                             {u"LCDMnemonic", {14, b + 3}},
                             {u"LCDDecPoint", {14, b + 4}},
                             {u"LCDAlphaNum", {14, b + 5}}}));
  return cases;
}

}  // namespace krg60::test
