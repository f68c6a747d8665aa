/*
 * Translates device codes to the texts shown on the pages, and texts back to hex digits, by a
 * linear search through constant tables. A function mostly just picks the table, the fallback text
 * and the digit width, and none keeps state. Tables used in both directions here make a listed
 * code survive the round trip. The lists from code_table.h are also read by the encoders in
 * fields.cpp, so a row changed there affects both sides.
 */
#include "krg60ui/codecs/enumeration.h"

#include "krg60ui/codecs/code_table.h"

namespace krg60ui::mEnumeration {
namespace {

// The single bits of the PA block mode.
constexpr CodePair kModes[] = {{2, u"Rcas"}, {8, u"Auto"}, {16, u"Man"}, {128, u"Out of Service"}};
constexpr CodePair kAOFailSafeTypes[] = {{0, u"Safe Value"}, {1, u"Last Setpoint"}, {2, u"Safe Position"}};
constexpr CodePair kDiscreteValve[] = {
    {0, u"Not Init"}, {1, u"Closed"}, {2, u"Opened"}, {3, u"Intermediate"}};
constexpr CodePair kMeasuredTypes[] = {{1, u"Current"}, {2, u"Voltage"}};
constexpr CodePair kSensorConnections[] = {
    {1, u"Two wires dual"}, {2, u"Two wires"}, {3, u"Three wires"}, {4, u"Four wires"}};
constexpr CodePair kDecPoints[] = {{1, u"1"}, {2, u"2"}, {3, u"3"}, {4, u"4"}};
// There is no row for 2, so that command reads as the empty text.
constexpr CodePair kBackupRestore[] = {
    {0, u"Initial Value"}, {1, u"Restore Factory Calibration"}, {3, u"Restore Trd Blk Default Data"}};
// Physical-block commands: 0x09CA warm start-up, 0x0A98 reset of the bus address.
constexpr CodePair kFactoryReset[] = {{0, u"No Function"},
                                      {1, u"Factory Reset Parameters"},
                                      {2506, u"Warm Startup"},
                                      {2712, u"Factory Reset Address"}};
constexpr CodePair kGSDIdentNumber[] = {{0, u"Profile Specific"}, {1, u"Manufacturer Specific"}};
// 2457 is 0x0999. The comparison takes the whole word, so a caller that passes one byte of it
// finds no row.
constexpr CodePair kWriteProtection[] = {{0, u"Write Locked"}, {2457, u"Write Unlocked"}};

}  // namespace

// The mode must be exactly one listed bit: 8 gives "Auto", but 24 (8 + 16) matches no row and
// gives the empty text.
std::u16string TargetModeToText(std::int32_t mode) {
  return CodeToText(kModes, mode);
}
std::u16string ActualModeToText(std::int32_t mode) {
  return CodeToText(kModes, mode);
}

// For example 0x030A splits into input 3 and value 10, which reads "Sec. Value 1"; 0x0B08 names
// input 11 and gives the empty text.
std::u16string AIChannelToText(std::int32_t channel) {
  // High byte: transducer input 1..10; low byte: relative index of the transducer value. The text
  // names the value only.
  if (channel == 0) return u"Disconnected";
  if (channel < 0 || channel > 0xFFFF) return {};
  const std::int32_t input = channel >> 8;
  if (input < 1 || input > 10) return {};
  // The input number is checked but not returned: 0x0108 and 0x0208 both read "PV". That is why
  // AIChannelToHex needs the input as a second argument.
  return CodeToText(kChannelValueCodes, channel & 0xFF);
}

std::u16string AIFailSafeTypeToText(std::int32_t type) {
  return CodeToText(kAIFailSafeTypeCodes, type);
}
std::u16string SimulateToText(std::int32_t enable) {
  return CodeToText(kSimulateCodes, enable);
}
std::u16string AOFailSafeTypeToText(std::int32_t type) {
  return CodeToText(kAOFailSafeTypes, type);
}
std::u16string DiscreteValveToText(std::int32_t position) {
  return CodeToText(kDiscreteValve, position);
}
std::u16string SensorTypeToText(std::int32_t type) {
  return CodeToText(kSensorTypeCodes, type);
}
std::u16string MeasuredTypeToText(std::int32_t type) {
  return CodeToText(kMeasuredTypes, type);
}
std::u16string SensorConnectionToText(std::int32_t connection) {
  return CodeToText(kSensorConnections, connection);
}
std::u16string RJTypeToText(std::int32_t type) {
  return CodeToText(kRJTypeCodes, type);
}
// The fallback covers gaps inside the list too, so 2 reads "None" just as 255 does.
std::u16string BlockToText(std::int16_t block) {
  return CodeToText(kBlockCodes, block, u"None");
}

// Index 10 reads "Output" and 37 reads "Output."; the final dot keeps the two texts apart, so that
// RelIndexToHex can find the right row again.
std::u16string RelIndexToText(std::int32_t index, const std::u16string&) {
  return CodeToText(kRelIndexCodes, index, u"User Index");
}
std::u16string RelIndexToText2(std::int32_t index, const std::u16string& blockName) {
  return RelIndexToText(index, blockName);
}

std::u16string DecPointToText(std::int16_t point) {
  return CodeToText(kDecPoints, point);
}
std::u16string AlphaNumToText(std::int16_t flag) {
  return CodeToText(kFlagCodes, flag);
}
std::u16string BargraphToText(std::int16_t flag) {
  return CodeToText(kFlagCodes, flag);
}
std::u16string LCDSwitchToText(std::int16_t setting) {
  return CodeToText(kLCDSwitchCodes, setting);
}
std::u16string BackupRestoreToText(std::int32_t command) {
  return CodeToText(kBackupRestore, command);
}
std::u16string FactoryResetToText(std::int32_t command) {
  return CodeToText(kFactoryReset, command);
}
std::u16string GSDIdentNumberToText(std::int32_t selector) {
  return CodeToText(kGSDIdentNumber, selector);
}
// Shares its list with GSDIdentNumberToText, so both give the same text for a selector.
std::u16string GSDSelectorToText(std::int32_t selector) {
  return CodeToText(kGSDIdentNumber, selector);
}
std::u16string WriteProtectionToText(std::int32_t protection) {
  return CodeToText(kWriteProtection, protection);
}

// One encoder serves the mode texts of both directions above: "Auto" gives "08" and "Out of
// Service" gives "80".
std::u16string ModeToHex(const std::u16string& text) {
  return TextToHex(kModes, text);
}
std::u16string AOFailSafeTypeToHex(const std::u16string& text) {
  return TextToHex(kAOFailSafeTypes, text);
}
// Searches the full list, including "Current" ("01"), which kSensorListTypes leaves out.
std::u16string SensorTypeToHex(const std::u16string& text) {
  return TextToHex(kSensorTypeCodes, text);
}
std::u16string MeasuredTypeToHex(const std::u16string& text) {
  return TextToHex(kMeasuredTypes, text);
}
std::u16string SensorConnectionToHex(const std::u16string& text) {
  return TextToHex(kSensorConnections, text);
}
std::u16string BackupRestoreToHex(const std::u16string& text) {
  return TextToHex(kBackupRestore, text);
}
// The codes need a full word: "Warm Startup" is 2506, or "09CA", which two digits could not hold.
// Small codes are written at the same width, so "No Function" is "0000".
std::u16string FactoryResetToHex(const std::u16string& text) {
  return TextToHex(kFactoryReset, text, 4);
}
std::u16string GSDIdentNumberToHex(const std::u16string& text) {
  return TextToHex(kGSDIdentNumber, text);
}

}  // namespace krg60ui::mEnumeration
