// The write pages 1-46 as the device control expects them, written out page by page: which request
// attributes the page takes, which one selects its block, the writes in device order, whether a
// value "None" is left out, and the read pages that show the written values. `s` stands for the
// slot the block selector picks. Kept apart from the page tables on purpose: the tests compare the
// two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/text.h"

namespace krn40::pages::expected {

inline constexpr std::int32_t s = -1;

struct Write {
  std::int32_t slot;
  std::int32_t index;
  int attribute;  // 1-based request attribute whose text is written
};

// A read page and tag under which a written value shows.
struct Shown {
  std::int32_t readCode;
  std::u16string tag;
  int attribute;
};

struct Selector {
  int attribute = 0;  // 0: fixed slots
  std::int32_t first = 0, last = 0;
  std::int32_t shownUpTo = 0;  // the last slot the read pages can show; 0: `last`
};

struct WriteCase {
  std::int32_t code;
  const char* handler;
  int taken;  // the page takes Attribute1 .. Attribute<taken>
  Selector selector;
  bool skipsNone;
  std::vector<Write> writes;
  std::vector<Shown> shown;
};

// Ten consecutive slot-30 logic lines from `first`, Attribute1 first.
inline WriteCase LogicLines(std::int32_t code, const char* handler, std::int32_t first) {
  WriteCase c{code, handler, 10, {}, false, {}, {}};
  for (int k = 1; k <= 10; ++k) {
    c.writes.push_back({30, 100 + first + k, k});
    c.shown.push_back({code + 6, u"Logic" + com::FormatDecimal(first + k - 1), k});
  }
  return c;
}

inline WriteCase DisplayLine(std::int32_t code, const char* handler, std::int32_t readCode,
                             std::int32_t first) {
  const char16_t* tags[] = {u"LCDFunctionBlock", u"LCDRelIndex", u"LCDElement",
                            u"LCDMnemonic",      u"LCDDecPoint", u"LCDAlphaNum"};
  WriteCase c{code, handler, 6, {}, true, {}, {}};
  for (int k = 1; k <= 6; ++k) {
    c.writes.push_back({31, first + k - 1, k});
    c.shown.push_back({readCode, tags[k - 1], k});
  }
  return c;
}

inline std::vector<WriteCase> WriteCases() {
  const Selector ai5{5, 1, 3}, ai6{6, 1, 3}, ai3{3, 1, 3}, ai2{2, 1, 3};
  const Selector ao3{3, 4, 5}, ao2{2, 4, 5}, ao4{4, 4, 5};
  const Selector di{1, 14, 29}, dout{1, 6, 13};
  std::vector<WriteCase> cases = {
      {1, "WriteTag", 1, {}, true, {{1, 118, 1}}, {{1, u"PHYTag", 1}}},
      {2,
       "WriteAIBasicSettings",
       5,
       ai5,
       false,
       {{s, 21, 1}, {s, 30, 2}, {s, 32, 3}, {s, 28, 4}},
       {{3, u"AITarget", 1}, {3, u"AIChannel", 2}, {3, u"AIDamping", 3}, {3, u"AIScaleOutput", 4}}},
      {3,
       "WriteAILimits",
       6,
       ai6,
       false,
       {{s, 37, 1}, {s, 39, 2}, {s, 43, 3}, {s, 41, 4}, {s, 35, 5}},
       {{4, u"AIUpperLimAlarm", 1},
        {4, u"AIUpperLimWarning", 2},
        {4, u"AILowerLimAlarm", 3},
        {4, u"AILowerLimWarning", 4},
        {4, u"AILimHysteresis", 5}}},
      {4,
       "WriteAIFailSafe",
       3,
       ai3,
       false,
       {{s, 33, 1}, {s, 34, 2}},
       {{5, u"AIFailSafeType", 1}, {5, u"AIFailSafeValue", 2}}},
      {5, "WriteAISimulate", 2, ai2, false, {{s, 50, 1}}, {{6, u"AISimulate", 1}}},
      // Reaches slots 1 to 8; read 7 shows the AI blocks only.
      {6,
       "WriteAIModeBlock",
       3,
       {3, 1, 8, 3},
       false,
       {{s, 21, 2}, {s, 26, 1}},
       {{7, u"AITarget", 2}, {7, u"AIOutput", 1}}},
      {8, "WriteAOScale", 3, ao3, true, {{s, 27, 1}, {s, 54, 2}}, {{8, u"PVScale", 1}, {8, u"OutScale", 2}}},
      {9,
       "WriteAOModeBlock",
       3,
       ao3,
       true,
       {{s, 21, 1}, {s, 53, 2}},
       {{9, u"Target", 1}, {9, u"OutputMan", 2}}},
      {10,
       "WriteAOSetpointOperator",
       3,
       ao3,
       true,
       {{s, 21, 1}, {s, 25, 2}},
       {{13, u"Target", 1}, {13, u"SetpointOperator", 2}}},
      {11, "WriteAORemoteStation", 2, ao2, true, {{s, 21, 1}}, {{14, u"Target", 1}}},
      {12,
       "WriteAOFailSafe",
       4,
       ao4,
       true,
       {{s, 40, 1}, {s, 41, 2}, {s, 39, 3}},
       {{10, u"FailSafeType", 1}, {10, u"FailSafeValue", 2}, {10, u"FailSafeTime", 3}}},
      {13, "WriteAOSimulate", 2, ao2, false, {{s, 51, 1}}, {{12, u"AOSimulate", 1}}},
      {17,
       "WriteDIChannel",
       6,
       di,
       false,
       {{s, 21, 2}, {s, 31, 3}, {s, 36, 4}, {s, 37, 5}, {s, 26, 6}},
       {{15, u"Target", 2},
        {15, u"Invert", 3},
        {15, u"FailSafeType", 4},
        {15, u"FailSafeValue", 5},
        {15, u"Out", 6}}},
      {18,
       "WriteDOFailSafe",
       6,
       dout,
       false,
       {{s, 21, 2}, {s, 34, 3}, {s, 35, 4}, {s, 36, 5}, {s, 37, 6}},
       {{16, u"Target", 2},
        {16, u"Invert", 3},
        {16, u"FailSafeTime", 4},
        {16, u"FailSafeType", 5},
        {16, u"FailSafeValue", 6}}},
      // The value after the target mode depends on the mode text; the values here name no mode.
      {19, "WriteDOModeBlock", 5, dout, false, {{s, 21, 2}}, {{17, u"Target", 2}}},
      {20, "WriteBackupRestore", 1, {}, false, {{30, 50, 1}}, {{28, u"BackupRestore", 1}}},
      {21,
       "WriteIdentNumberSelector",
       1,
       {},
       false,
       {{1, 140, 1}},
       {{28, u"GSDIdentNumber", 1}, {1, u"PHYGSDIdentNumSelector", 1}}},
      {22, "WriteFactoryReset", 1, {}, false, {{1, 135, 1}}, {{28, u"FactoryReset", 1}}},
      {27, "WriteLCDSwitch", 1, {}, true, {{31, 72, 1}}, {{23, u"LCDSwitch", 1}}},
      {28, "WriteLCDBargraph", 1, {}, true, {{31, 73, 1}}, {{24, u"LCDBargraph", 1}}},
      {33,
       "WriteLogicSettings",
       10,
       {},
       false,
       {{30, 21, 1},
        {30, 54, 2},
        {30, 63, 3},
        {30, 64, 4},
        {30, 65, 5},
        {30, 66, 6},
        {30, 67, 7},
        {30, 68, 8},
        {30, 69, 9},
        {30, 70, 10}},
       {{39, u"Target", 1},
        {39, u"LogicBlock", 2},
        {39, u"FailSafeD1", 3},
        {39, u"FailSafeD2", 4},
        {39, u"FailSafeD3", 5},
        {39, u"FailSafeD4", 6},
        {39, u"FailSafeD5", 7},
        {39, u"FailSafeD6", 8},
        {39, u"FailSafeD7", 9},
        {39, u"FailSafeD8", 10}}},
      {34, "WriteTimerOnDelay", 1, {}, false, {{30, 85, 1}}, {{40, u"TimerOnDelay", 1}, {52, u"Pst", 1}}},
      {35, "WriteTimerOffDelay", 1, {}, false, {{30, 88, 1}}, {{41, u"TimerOffDelay", 1}, {53, u"Pst", 1}}},
      {36, "WriteTimerPstDelay", 1, {}, false, {{30, 91, 1}}, {{42, u"TimerPstDelay", 1}, {54, u"Pst", 1}}},
      {37, "WriteCounterUp", 1, {}, false, {{30, 94, 1}}, {{43, u"CounterUp", 1}, {55, u"Pst", 1}}},
      {38, "WriteCounterDown", 1, {}, false, {{30, 97, 1}}, {{44, u"CounterDown", 1}, {56, u"Pst", 1}}},
      LogicLines(39, "WriteLogic1To10", 1),
      LogicLines(40, "WriteLogic11To20", 11),
      LogicLines(41, "WriteLogic21To30", 21),
      LogicLines(42, "WriteLogic31To40", 31),
      LogicLines(43, "WriteLogic41To50", 41),
      LogicLines(44, "WriteLogic51To60", 51),
      {45,
       "WriteLogicCheck",
       2,
       {},
       false,
       {{30, 162, 1}, {30, 165, 2}},
       {{51, u"LogicCheck", 1}, {51, u"ChangeOption", 2}}},
      DisplayLine(23, "WriteLCDLine1", 19, 24),
      DisplayLine(24, "WriteLCDLine2", 20, 30),
      DisplayLine(25, "WriteLCDLine3", 21, 36),
      DisplayLine(26, "WriteLCDLine4", 22, 42),
      DisplayLine(29, "WriteLCDLine5", 35, 48),
      DisplayLine(30, "WriteLCDLine6", 36, 54),
      DisplayLine(31, "WriteLCDLine7", 37, 60),
      DisplayLine(32, "WriteLCDLine8", 38, 66),
  };
  // Input channel n: the measured type at 40 + n first, then four settings from 25 + 5(n - 1); read
  // 24 + n shows them.
  const char* configurations[] = {"WriteInputConfiguration1", "WriteInputConfiguration2",
                                  "WriteInputConfiguration3"};
  for (int n = 1; n <= 3; ++n) {
    const std::int32_t first = 25 + 5 * (n - 1), read = 24 + n;
    cases.push_back(
        {13 + n,
         configurations[n - 1],
         5,
         {},
         false,
         {{30, 40 + n, 1}, {30, first, 2}, {30, first + 1, 3}, {30, first + 2, 4}, {30, first + 3, 5}},
         {{read, u"MeasuredType", 1},
          {read, u"SensorType", 2},
          {read, u"SensorConnection", 3},
          {read, u"RJType", 4},
          {read, u"OutputScale", 5}}});
  }
  WriteCase outputs{46, "WriteDOOutputs", 8, {}, false, {}, {}};
  for (int n = 1; n <= 8; ++n) {
    outputs.writes.push_back({5 + n, 26, n});
    outputs.shown.push_back({18, u"DO" + com::FormatDecimal(n) + u"_OUT", n});
  }
  cases.push_back(outputs);
  return cases;
}

}  // namespace krn40::pages::expected
