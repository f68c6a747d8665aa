// Every read page of the KSM50-P as the device sees it and the control receives it: the reply
// rows in order as "tag slot index" triples, and where the device sees another order than the rows
// (or writes before a read), the accesses in device order as "R slot index" / "W slot index value".
#pragma once

#include <string>
#include <vector>

namespace ksm50::test {

// One read page, described from both sides: the rows of the reply and the traffic on the bus. The
// two strings are in the formats that ParseRows and ParseAccesses split, so an item must hold
// exactly three words, or four for a write. This is an aggregate whose last member has a default,
// so a two-part entry such as {8, "TRDTempUnit 3 44"} leaves accesses null.
struct ReadPageCase {
  // Identifies the page; find an entry by this value and not by its position. The codes run from 1
  // to 40 and then from 42 to 58, so cases[39] has code 40 but cases[40] has code 42. Read codes
  // are also separate from write codes: code 5 here reads 3 36, 3 49, 3 53 and 3 52, while the
  // page that writes those four parameters has code 2 in the write table.
  int code;
  // The order is part of the expectation, and neither tags nor parameters are folded together:
  // page 26 lists 3 34 twice, once as Pressure and once as PrimaryValue, and expects a read for
  // each. A tag may also name different parameters on different pages, as TRDUnit and TRDOutUnit
  // pages show for units, so a row has to be taken with its own slot and index. Line breaks inside
  // an entry mean nothing, since adjacent literals are joined first: "3 " followed by "95" becomes
  // "3 95".
  const char* rows;
  // Null is not the same as no traffic. ParseAccesses(nullptr) returns an empty list, so a null
  // here has to be replaced by ReadsOf(ParseRows(rows)) to get the expected reads. Pages 1, 9, 10,
  // 26 and 38 carry their own list. On page 1 the device sees 3 101 first although its row is
  // ninth; on page 10 it sees 1 28 before 1 32; on page 26 the read of 3 82 moves from 22nd place
  // to 18th.
  const char* accesses = nullptr;  // null: one read per row, in row order
};

// The table is built on the first call and lives until the program ends, so the returned reference
// and the pointers to its literals stay valid. As the function is inline, all the source files of
// one program that include it share a single table.
inline const std::vector<ReadPageCase>& ReadPageCases() {
  // A write in an access list has no reply row, so the list can be longer than the rows. Page 38
  // writes 0001 to 3 104 and then reads its three rows. Page 9 reads 21 points through the one
  // parameter 3 60, each after a write to 3 55 that selects it. The value is the point number less
  // one, as two hex digits: 00 for TRDX1Y1, 0A for TRDX11Y11, 14 for TRDX21Y21. That makes 24 rows
  // but 45 accesses, and as the 21 reads look alike, only the writes between them tell the points
  // apart.
  static const std::vector<ReadPageCase> cases = {
      {1,
       "PHYTag 1 118, PHYManufacturer 1 126, TRDOrderingCode 3 96, PHYFirmware 1 124, PHYHardware 1 125, "
       "PHYDevSerialNumber 1 128, TRDMainBoardSN 3 99, PHYGSDIdentNumSelector 1 140, PHYDevAdd 3 101, "
       "PHYWriteProtection 1 134",
       "R 3 101, R 1 118, R 1 126, R 3 96, R 1 124, R 1 125, R 1 128, R 3 99, R 1 140, R 1 134"},
      {2,
       "TRDTransducerType 3 86, TRDSensorType 3 32, TRDSensorRangeCode 3 85, TRDSensorFillFluid 3 38, "
       "TRDSensorSerialNumber 3 33, TRDSensorDiaMtrl 3 37"},
      {3,
       "TRDRemoteSealType 3 92, TRDRemoteSealFluid 3 93, TRDRemoteSealIsoMtrl 3 94, TRDRemoteSealNumber 3 "
       "95"},
      {4, "TRDFlangeType 3 88, TRDFlangeMaterial 3 87, TRDORingMaterial 3 89, TRDDrainVentMaterial 3 91"},
      {5, "TRDPVType 3 36, TRDLinType 3 49, TRDFlowLinSqrt 3 53, TRDLowFlowCutOff 3 52"},
      {6, "TRDInputScale 3 50, TRDPressUnit 3 46"},
      {7,
       "TRDOutScale 3 51, TRDOutUnit 3 35, TRDUpperSnsLimit 3 25, TRDLowerSnsLimit 3 26, TRDSensorUnit 3 30"},
      {8, "TRDTempUnit 3 44"},
      {9,
       "TRDLinType 3 49, TRDNumpoints 3 54, TRDX1Y1 3 60, TRDX2Y2 3 60, TRDX3Y3 3 60, TRDX4Y4 3 60, "
       "TRDX5Y5 3 60, TRDX6Y6 3 60, TRDX7Y7 3 60, TRDX8Y8 3 60, TRDX9Y9 3 60, TRDX10Y10 3 60, "
       "TRDX11Y11 3 60, TRDX12Y12 3 60, TRDX13Y13 3 60, TRDX14Y14 3 60, TRDX15Y15 3 60, TRDX16Y16 3 60, "
       "TRDX17Y17 3 60, TRDX18Y18 3 60, TRDX19Y19 3 60, TRDX20Y20 3 60, TRDX21Y21 3 60, TRDTableStatus 3 59",
       "R 3 49, R 3 54, W 3 55 00, R 3 60, W 3 55 01, R 3 60, W 3 55 02, R 3 60, W 3 55 03, R 3 60, "
       "W 3 55 04, R 3 60, W 3 55 05, R 3 60, W 3 55 06, R 3 60, W 3 55 07, R 3 60, W 3 55 08, R 3 60, "
       "W 3 55 09, R 3 60, W 3 55 0A, R 3 60, W 3 55 0B, R 3 60, W 3 55 0C, R 3 60, W 3 55 0D, R 3 60, "
       "W 3 55 0E, R 3 60, W 3 55 0F, R 3 60, W 3 55 10, R 3 60, W 3 55 11, R 3 60, W 3 55 12, R 3 60, "
       "W 3 55 13, R 3 60, W 3 55 14, R 3 60, R 3 59"},
      {10,
       "AITarget 1 21, AIActual 1 22, AIChannel 1 30, AIDamping 1 32, AIScaleOutput 1 28, PVScale 1 27, "
       "PVUnitScale 3 35",
       "R 1 21, R 1 22, R 1 30, R 1 28, R 1 32, R 1 27, R 3 35"},
      {11,
       "AIUpperLimAlarm 1 37, AIUpperLimWarning 1 39, AILowerLimAlarm 1 43, AILowerLimWarning 1 41, "
       "AILimHysteresis 1 35, AIUnit 1 28, AICurrAlarm 1 23"},
      {12, "AIUnit 1 28, AIFailSafeType 1 33, AIFailSafeValue 1 34"},
      {13, "AISimulate 1 50"},
      {14, "AITarget 1 21, AIActual 1 22, AIOutput 1 26, AIAlarm 1 23"},
      {15, "TRDUnit 3 30"},
      {16,
       "TRDLowerSnsLimit 3 26, TRDMinSpan 3 29, TRDLowerCalibPoint 3 28, TRDPressure 3 31, TRDUnit 3 30, "
       "TRDOperResult 3 78"},
      {17,
       "TRDUpperSnsLimit 3 25, TRDMinSpan 3 29, TRDUpperCalibPoint 3 27, TRDPressure 3 31, TRDUnit 3 30, "
       "TRDOperResult 3 78"},
      {18, "TRDUnitTemp 3 44"},
      {19, "TRDMaxTemp 3 63, TRDMinTemp 3 64, TRDCalTempPoint 3 77, TRDTempVal 3 43"},
      {20,
       "TRDCharOperation 3 104, TRDPVOut 3 34, TRDCurveX 3 105, TRDCurveY 3 106, TRDCurveLenght 3 107, "
       "TRDUnit 3 30"},
      {21, "TOTresetTotal 2 29, TOTPresetValue 2 32, TOTOutValTot 2 26"},
      {22, "TOTTarget 2 21, TOTActual 2 22, TOTChannel 2 28, TOTMode 2 30, TOTUnit 2 27"},
      {23,
       "TOTUpperLimAlarm 2 34, TOTUpperLimWarnTot 2 35, TOTLowerLimAlarm 2 37, TOTLowerLimWarn 2 36, "
       "TOTLimHysteresis 2 33, TOTFailSafeType 2 31, TOTUnit 2 27, TOTCurrentAlarm 2 23"},
      {24, "TOTTarget 2 21, TOTActual 2 22, TOTOutVal 2 26, TOTCurrSAlarmSum 2 23"},
      {25, "TOTFailSafe 2 31"},
      {26,
       "SensorValue 3 24, TrimmedValue 3 31, CalPointLo 3 28, CalPointHi 3 27, CalMinSpan 3 29, CalUnit 3 "
       "30, "
       "Pressure 3 34, SensorHiLim 3 25, SensorLoLim 3 26, LinType 3 49, AIOutput 1 28, AIChannel 1 30, "
       "PrimaryValue 3 34, TempValue 3 43, TempUnit 3 44, TempMax 3 63, TempMin 3 64, TRDInputScale 3 50, "
       "TRDPressUnit 3 46, TRDCap_Hi 3 103, TRDCap_Lo 3 102, TRDZeroFilter 3 82, TRDCalTempPoint 3 77",
       "R 3 24, R 3 31, R 3 28, R 3 27, R 3 29, R 3 30, R 3 34, R 3 25, R 3 26, R 3 49, R 1 28, R 1 30, "
       "R 3 34, R 3 43, R 3 44, R 3 63, R 3 64, R 3 82, R 3 50, R 3 46, R 3 103, R 3 102, R 3 77"},
      {27,
       "AISimulate 1 50, AIPrimaryValue 3 34, AIChannel 1 30, AIPVScale 1 27, AIPVUnit 3 35, AIModeBlock 1 "
       "21, "
       "AIDamping 1 32, AIFailSafeType 1 33, AIFailSafeVal 1 34, AIScaleOut 1 28, AIOut 1 26, AIAlarm 1 23"},
      {28,
       "TRDOutScale 3 51, TRDOutUnit 3 35, TRDPrimaryValue 3 34, TOTModeBlock 2 21, TOTOut 2 26, "
       "TOTFailSafe 2 31, TOTMode 2 30, TOTSet 2 29, TOTPresetVal 2 32, TOTCurrentAlarm 2 23, TOTUnit 2 27"},
      {29,
       "LCDFunctionBlock 4 24, LCDRelIndex 4 25, LCDElement 4 26, LCDMnemonic 4 27, LCDDecPoint 4 28, "
       "LCDAlphaNum 4 29"},
      {30,
       "LCDFunctionBlock 4 30, LCDRelIndex 4 31, LCDElement 4 32, LCDMnemonic 4 33, LCDDecPoint 4 34, "
       "LCDAlphaNum 4 35"},
      {31,
       "LCDFunctionBlock 4 36, LCDRelIndex 4 37, LCDElement 4 38, LCDMnemonic 4 39, LCDDecPoint 4 40, "
       "LCDAlphaNum 4 41"},
      {32, "LCDFunctionBlock 4 50, LCDRelIndex 4 51, LCDElement 4 52, LCDMnemonic 4 53, LCDDecPoint 4 54"},
      {33, "LCDSwitch 4 48"},
      {34, "LCDBargraph 4 49"},
      {35, "TRDPressure 3 31"},
      {36, "TRDTempVal 3 43"},
      {37, "AIOutput 1 26, AIAlarm 1 23"},
      {38, "PV 3 34, PVUnit 3 30, CharNumPoints 3 107", "W 3 104 0001, R 3 34, R 3 30, R 3 107"},
      {39, "Pressure 3 34"},
      {40,
       "BackupRestore 3 79, GSDIdentNumber 1 140, FactoryReset 1 135, USERIdentNumber 1 143, Agile 1 145"},
      {42, "TOTOutVal 2 26, TOTCurrSAlarmSum 2 23"},
      {43, "TRDSimulateEnable 3 75, TRDSimulateValue 3 76"},
      {44, "WriteProtect 1 134"},
      {45,
       "SensorValue 3 24, PrimaryValue 3 34, CapHiValue 3 103, CapLoValue 3 102, CapHiStatus 3 109, "
       "CapLoStatus 3 108, SensorDiag 3 117, TRDSensorUnit 3 30, TRDPrimaryValueUnit 3 35"},
      {46,
       "SensorManufacturer 3 116, SensorConnected 3 110, SensorInitialized 3 111, TRDSensorType 3 32, "
       "TRDSensorRangeCode 3 85, TRDSensorFillFluid 3 38, TRDSensorSerialNumber 3 33, TRDSensorDiaMtrl 3 37, "
       "TRDUpperSnsLimit 3 25, TRDLowerSnsLimit 3 26, TRDSensorModel 3 86"},
      {47,
       "TRDRemoteSealType 3 92, TRDRemoteSealFluid 3 93, TRDRemoteSealIsoMtrl 3 94, TRDRemoteSealNumber 3 "
       "95"},
      {48, "TRDFlangeType 3 88, TRDFlangeMaterial 3 87, TRDORingMaterial 3 89, TRDDrainVentMaterial 3 91"},
      {49, "PolyVersion 3 83, CoeffPol 3 84, TRDPressGain 3 112, TRDPressSensorOffset 3 113"},
      {50,
       "TRDPressGain 3 112, TRDPressSensorOffset 3 113, TRDTempSensorGain 3 114, TRDTempSensorOffSet 3 115"},
      {51, "SensorDiag 3 117, SensorConnected 3 110, SensorInitialized 3 111"},
      {52,
       "TRDPressGain 3 112, TRDPressSensorOffset 3 113, TRDTempSensorGain 3 114, TRDTempSensorOffSet 3 115"},
      {53,
       "SensorValue 3 24, CapHiValue 3 103, CapLoValue 3 102, CapHiStatus 3 109, CapLoStatus 3 108, "
       "SensorValueUnit 3 30"},
      {54,
       "SensorValue 3 24, PrimaryValue 3 34, AIOut 1 26, TOTOut 2 26, SensorValueUnit 3 30, "
       "PrimaryValueUnit 3 35, AIOutUnit 1 28, TOTOutUnit 2 27"},
      {55, "BackupRestore 3 79, TRDDeadBandBypass 3 82"},
      {56, "CalPointHi 3 123, CalPointLo 3 124, CalUnit 3 30"},
      {57,
       "TRDAzTrimEnable 3 118, TRDAzTrimReference 3 119, TRDAzTrimNoiseBand 3 120, TRDAzTrimTimeAction 3 "
       "121, "
       "TRDAzTrimSelection 3 122"},
      {58, "TRDWorkPoly 3 126, TRDCLow 3 127, TRDCHigh 3 128"},
  };
  return cases;
}

}  // namespace ksm50::test
