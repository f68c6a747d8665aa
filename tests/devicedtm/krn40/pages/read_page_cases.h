// The read pages 1-46 as the device control expects them, written out element by element: the
// device reads in order and each reply element with the address whose value it carries. `s` stands
// for the slot the block selector picks. Kept apart from the page tables on purpose: the tests
// compare the two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krn40::pages::expected {

// Negative, so it can't be mistaken for a real slot. It is never replaced by one here: the tests
// compare the rows before a block is chosen, so the page tables must mark the chosen slot with the
// same value. On page 3, {s, 21} means (2, 21) when the control names slot 2.
inline constexpr std::int32_t s = -1;

// A plain pair, so that rows can be written as {1, 118}. It is separate from the page tables' own
// Address type, which keeps this header free of their includes; the table test builds an Address
// from the two fields when it compares.
struct At {
  std::int32_t slot;
  std::int32_t index;
};

// Names the source by address, where the page tables use a position in the read list. The test
// resolves that position and compares addresses. On page 2, TRDOrderingCode comes from (2, 131),
// the second read, and PHYDevAdd, the last element, from (2, 140), the first read.
struct Element {
  std::u16string tag;
  At from;
};

// The rows fill this by position, so the order of the fields matters: code, handler, the two
// slots, reads, reply. Both slots are 0 on a page with fixed slots, and such a page must not use
// s. Each address in reply must also stand in reads, since the tables can answer only with
// something the page has read. The order of both lists is part of what is expected.
struct ReadCase {
  std::int32_t code;
  const char* handler;
  std::int32_t firstSlot = 0;  // selector pages: the slots "first".."last" can be named,
  std::int32_t lastSlot = 0;   // "first" is the default; 0: fixed slots
  std::vector<At> reads;
  std::vector<Element> reply;
};

// Reply follows the read order.
inline ReadCase Same(std::int32_t code, const char* handler, std::int32_t first, std::int32_t last,
                     const std::vector<Element>& reply) {
  // The empty braces are the reads, filled in below; the reply is taken over as given.
  ReadCase c{code, handler, first, last, {}, reply};
  // Gives one read per element: page 5 gets (s, 28), (s, 33) and (s, 34) from its three elements.
  // This fits only pages that read in the order they answer. Pages 2, 3, 27, 29, 30 and 31 do not,
  // so they spell out both lists; page 3, for one, reads index 28 before 32 but answers AIDamping
  // from 32 first. Using Same for such a page would expect the wrong device order.
  for (const auto& e : reply) c.reads.push_back(e.from);
  return c;
}

// Builds all 46 cases: 38 written out here and the eight display lines added by the loop at the
// end. The selector pages use four ranges of slots: 1 to 3, 4 to 5, 6 to 13 and 14 to 29. Page 18
// goes through all 29 of these slots with fixed addresses, so it has no selector. It starts with
// slots 14 to 29, not with the lowest, and takes index 25 instead of 26 from slots 4 and 5. A code
// added here also needs the range in the table test changed.
inline std::vector<ReadCase> ReadCases() {
  std::vector<ReadCase> cases = {
      Same(1, "ReadIdentification", 0, 0,
           {{u"PHYTag", {1, 118}},
            {u"PHYManufacturer", {1, 126}},
            {u"PHYDeviceID", {1, 127}},
            {u"PHYFirmware", {1, 124}},
            {u"PHYHardware", {1, 125}},
            {u"PHYDevSerialNumber", {1, 128}},
            {u"PHYGSDIdentNumSelector", {1, 140}},
            {u"PHYWriteProtection", {1, 134}}}),
      {2,
       "ReadSerialNumbers",
       0,
       0,
       {{2, 140}, {2, 131}, {1, 119}, {2, 129}, {2, 81}, {2, 80}, {1, 140}},
       {{u"TRDOrderingCode", {2, 131}},
        {u"PHYDevSerialNumber", {1, 119}},
        {u"TRDMainBoardSN", {2, 129}},
        {u"TRDActuatorSN", {2, 81}},
        {u"TRDValveSN", {2, 80}},
        {u"PHYGSDIdentNumSelector", {1, 140}},
        {u"PHYDevAdd", {2, 140}}}},
      {3,
       "ReadAIBasicSettings",
       1,
       3,
       {{s, 21}, {s, 22}, {s, 30}, {s, 28}, {s, 32}},
       {{u"AITarget", {s, 21}},
        {u"AIActual", {s, 22}},
        {u"AIChannel", {s, 30}},
        {u"AIDamping", {s, 32}},
        {u"AIScaleOutput", {s, 28}}}},
      Same(4, "ReadAILimits", 1, 3,
           {{u"AIUpperLimAlarm", {s, 37}},
            {u"AIUpperLimWarning", {s, 39}},
            {u"AILowerLimAlarm", {s, 43}},
            {u"AILowerLimWarning", {s, 41}},
            {u"AILimHysteresis", {s, 35}},
            {u"AIUnit", {s, 28}},
            {u"AICurrAlarm", {s, 23}}}),
      Same(5, "ReadAIFailSafe", 1, 3,
           {{u"AIUnit", {s, 28}}, {u"AIFailSafeType", {s, 33}}, {u"AIFailSafeValue", {s, 34}}}),
      Same(6, "ReadAISimulate", 1, 3, {{u"AISimulate", {s, 50}}}),
      Same(7, "ReadAIModeBlock", 1, 3,
           {{u"AITarget", {s, 21}}, {u"AIActual", {s, 22}}, {u"AIOutput", {s, 26}}, {u"AIAlarm", {s, 23}}}),
      Same(8, "ReadAOScale", 4, 5, {{u"PVScale", {s, 27}}, {u"OutScale", {s, 54}}}),
      Same(9, "ReadAOModeBlock", 4, 5, {{u"Target", {s, 21}}, {u"Actual", {s, 22}}, {u"OutputMan", {s, 53}}}),
      Same(10, "ReadAOFailSafe", 4, 5,
           {{u"FailSafeType", {s, 40}}, {u"FailSafeValue", {s, 41}}, {u"FailSafeTime", {s, 39}}}),
      Same(11, "ReadAOReadback", 4, 5,
           {{u"ReadBackPos", {s, 28}}, {u"DiscreteValve", {s, 47}}, {u"SetpointDeviation", {s, 48}}}),
      Same(12, "ReadAOSimulate", 4, 5, {{u"AOSimulate", {s, 51}}}),
      Same(13, "ReadAOSetpointOperator", 4, 5,
           {{u"Target", {s, 21}}, {u"Actual", {s, 22}}, {u"SetpointOperator", {s, 25}}}),
      Same(14, "ReadAORemoteStation", 4, 5,
           {{u"Target", {s, 21}},
            {u"Actual", {s, 22}},
            {u"SetpointRemoteStation", {s, 30}},
            {u"RcasOutToRemoteStation", {s, 43}}}),
      Same(15, "ReadDIChannel", 14, 29,
           {{u"Target", {s, 21}},
            {u"Actual", {s, 22}},
            {u"Invert", {s, 31}},
            {u"FailSafeType", {s, 36}},
            {u"FailSafeValue", {s, 37}},
            {u"Out", {s, 26}}}),
      Same(16, "ReadDOFailSafe", 6, 13,
           {{u"Target", {s, 21}},
            {u"Actual", {s, 22}},
            {u"Invert", {s, 34}},
            {u"FailSafeTime", {s, 35}},
            {u"FailSafeType", {s, 36}},
            {u"FailSafeValue", {s, 37}}}),
      Same(17, "ReadDOModeBlock", 6, 13,
           {{u"Target", {s, 21}},
            {u"Actual", {s, 22}},
            {u"Out", {s, 26}},
            {u"SP", {s, 25}},
            {u"RCasIn", {s, 30}},
            {u"RCasOut", {s, 38}}}),
      Same(
          18, "ReadDiscreteOverview", 0, 0,
          {{u"DI1_OUT", {14, 26}},  {u"DI2_OUT", {15, 26}},  {u"DI3_OUT", {16, 26}},  {u"DI4_OUT", {17, 26}},
           {u"DI5_OUT", {18, 26}},  {u"DI6_OUT", {19, 26}},  {u"DI7_OUT", {20, 26}},  {u"DI8_OUT", {21, 26}},
           {u"DI9_OUT", {22, 26}},  {u"DI10_OUT", {23, 26}}, {u"DI11_OUT", {24, 26}}, {u"DI12_OUT", {25, 26}},
           {u"DI13_OUT", {26, 26}}, {u"DI14_OUT", {27, 26}}, {u"DI15_OUT", {28, 26}}, {u"DI16_OUT", {29, 26}},
           {u"DO1_OUT", {6, 26}},   {u"DO2_OUT", {7, 26}},   {u"DO3_OUT", {8, 26}},   {u"DO4_OUT", {9, 26}},
           {u"DO5_OUT", {10, 26}},  {u"DO6_OUT", {11, 26}},  {u"DO7_OUT", {12, 26}},  {u"DO8_OUT", {13, 26}},
           {u"AI1Output", {1, 26}}, {u"AI2Output", {2, 26}}, {u"AI3Output", {3, 26}}, {u"AO1SP", {4, 25}},
           {u"AO2SP", {5, 25}}}),
      Same(23, "ReadLCDSwitch", 0, 0, {{u"LCDSwitch", {31, 72}}}),
      Same(24, "ReadLCDBargraph", 0, 0, {{u"LCDBargraph", {31, 73}}}),
      {25,
       "ReadInputConfiguration1",
       0,
       0,
       {{30, 41}, {30, 25}, {30, 26}, {30, 27}, {30, 28}},
       {{u"MeasuredType", {30, 41}},
        {u"SensorType", {30, 25}},
        {u"SensorConnection", {30, 26}},
        {u"RJType", {30, 27}},
        {u"OutputScale", {30, 28}}}},
      {26,
       "ReadInputConfiguration2",
       0,
       0,
       {{30, 42}, {30, 30}, {30, 31}, {30, 32}, {30, 33}},
       {{u"MeasuredType", {30, 42}},
        {u"SensorType", {30, 30}},
        {u"SensorConnection", {30, 31}},
        {u"RJType", {30, 32}},
        {u"OutputScale", {30, 33}}}},
      {27,
       "ReadInputConfiguration3",
       0,
       0,
       {{30, 35}, {30, 36}, {30, 37}, {30, 38}, {30, 43}},
       {{u"MeasuredType", {30, 43}},
        {u"SensorType", {30, 35}},
        {u"SensorConnection", {30, 36}},
        {u"RJType", {30, 37}},
        {u"OutputScale", {30, 38}}}},
      Same(28, "ReadFactorySettings", 0, 0,
           {{u"BackupRestore", {30, 50}}, {u"GSDIdentNumber", {1, 140}}, {u"FactoryReset", {1, 135}}}),
      {29,
       "ReadAIObserve1",
       0,
       0,
       {{30, 24}, {30, 46}, {30, 28}, {1, 26}, {1, 28}},
       {{u"RJTemp", {30, 46}},
        {u"PV", {30, 24}},
        {u"PVScale", {30, 28}},
        {u"OutAI", {1, 26}},
        {u"ScaleAI", {1, 28}}}},
      {30,
       "ReadAIObserve2",
       0,
       0,
       {{30, 29}, {30, 46}, {30, 33}, {2, 26}, {2, 28}},
       {{u"RJTemp", {30, 46}},
        {u"PV", {30, 29}},
        {u"PVScale", {30, 33}},
        {u"OutAI", {2, 26}},
        {u"ScaleAI", {2, 28}}}},
      {31,
       "ReadAIObserve3",
       0,
       0,
       {{30, 34}, {30, 38}, {30, 46}, {3, 26}, {3, 28}},
       {{u"RJTemp", {30, 46}},
        {u"PV", {30, 34}},
        {u"PVScale", {30, 38}},
        {u"OutAI", {3, 26}},
        {u"ScaleAI", {3, 28}}}},
      Same(32, "ReadAOObserve1", 0, 0,
           {{u"PV", {4, 25}},
            {u"PVScale", {4, 27}},
            {u"OutAO", {4, 53}},
            {u"ScaleAO", {4, 54}},
            {u"ReadBackPos", {4, 28}}}),
      Same(33, "ReadAOObserve2", 0, 0,
           {{u"PV", {5, 25}},
            {u"PVScale", {5, 27}},
            {u"OutAO", {5, 53}},
            {u"ScaleAO", {5, 54}},
            {u"ReadBackPos", {5, 28}}}),
      Same(34, "ReadAIOutput", 1, 3, {{u"AIOutput", {s, 26}}, {u"AIAlarm", {s, 23}}}),
      Same(39, "ReadLogicSettings", 0, 0,
           {{u"Target", {30, 21}},
            {u"LogicBlock", {30, 54}},
            {u"FailSafeD1", {30, 63}},
            {u"FailSafeD2", {30, 64}},
            {u"FailSafeD3", {30, 65}},
            {u"FailSafeD4", {30, 66}},
            {u"FailSafeD5", {30, 67}},
            {u"FailSafeD6", {30, 68}},
            {u"FailSafeD7", {30, 69}},
            {u"FailSafeD8", {30, 70}}}),
      Same(40, "ReadTimerOnDelay", 0, 0, {{u"TimerOnDelay", {30, 85}}}),
      Same(41, "ReadTimerOffDelay", 0, 0, {{u"TimerOffDelay", {30, 88}}}),
      Same(42, "ReadTimerPstDelay", 0, 0, {{u"TimerPstDelay", {30, 91}}}),
      Same(43, "ReadCounterUp", 0, 0, {{u"CounterUp", {30, 94}}}),
      Same(44, "ReadCounterDown", 0, 0, {{u"CounterDown", {30, 97}}}),
      Same(45, "ReadLogic1To10", 0, 0,
           {{u"Logic1", {30, 102}},
            {u"Logic2", {30, 103}},
            {u"Logic3", {30, 104}},
            {u"Logic4", {30, 105}},
            {u"Logic5", {30, 106}},
            {u"Logic6", {30, 107}},
            {u"Logic7", {30, 108}},
            {u"Logic8", {30, 109}},
            {u"Logic9", {30, 110}},
            {u"Logic10", {30, 111}}}),
      Same(46, "ReadLogic11To20", 0, 0,
           {{u"Logic11", {30, 112}},
            {u"Logic12", {30, 113}},
            {u"Logic13", {30, 114}},
            {u"Logic14", {30, 115}},
            {u"Logic15", {30, 116}},
            {u"Logic16", {30, 117}},
            {u"Logic17", {30, 118}},
            {u"Logic18", {30, 119}},
            {u"Logic19", {30, 120}},
            {u"Logic20", {30, 121}}}),
  };
  // Display lines: 1-4 on codes 19-22, 5-8 on codes 35-38; line n from index 24 + 6(n - 1).
  const struct {
    std::int32_t code;
    const char* handler;
    std::int32_t first;
  } lines[] = {{19, "ReadLCDLine1", 24}, {20, "ReadLCDLine2", 30}, {21, "ReadLCDLine3", 36},
               {22, "ReadLCDLine4", 42}, {35, "ReadLCDLine5", 48}, {36, "ReadLCDLine6", 54},
               {37, "ReadLCDLine7", 60}, {38, "ReadLCDLine8", 66}};
  for (const auto& line : lines)
    cases.push_back(Same(line.code, line.handler, 0, 0,
                         {{u"LCDFunctionBlock", {31, line.first}},
                          {u"LCDRelIndex", {31, line.first + 1}},
                          {u"LCDElement", {31, line.first + 2}},
                          {u"LCDMnemonic", {31, line.first + 3}},
                          {u"LCDDecPoint", {31, line.first + 4}},
                          {u"LCDAlphaNum", {31, line.first + 5}}}));
  // Codes 19 to 22 and 35 to 38 now stand behind 46, so a position in the list says nothing about
  // the code; look a case up by its code or sort first. Each call builds a new list, which the
  // caller may change freely.
  return cases;
}

}  // namespace krn40::pages::expected
