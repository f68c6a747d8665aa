#include "krg60ui/codecs/enumeration.h"

#include "krg60ui/codecs/code_table.h"

namespace krg60ui::mEnumeration {
namespace {

// The single bits of the PA block mode.
constexpr CodeTable kModes = {{2, u"Rcas"}, {8, u"Auto"}, {16, u"Man"}, {128, u"Out of Service"}};
constexpr CodeTable kAIFailSafeTypes = {
    {0, u"FSafe_Value"}, {1, u"Last Usable Value"}, {2, u"Use Wrong Value"}};
constexpr CodeTable kSimulate = {{0, u"Disable"}, {1, u"Active"}};
constexpr CodeTable kAOFailSafeTypes = {{0, u"Safe Value"}, {1, u"Last Setpoint"}, {2, u"Safe Position"}};
constexpr CodeTable kDiscreteValve = {{0, u"Not Init"}, {1, u"Closed"}, {2, u"Opened"}, {3, u"Intermediate"}};
constexpr CodeTable kSensorTypes = {{1, u"Current"}};
constexpr CodeTable kMeasuredTypes = {{1, u"Current"}, {2, u"Voltage"}};
constexpr CodeTable kSensorConnections = {
    {1, u"Two wires dual"}, {2, u"Two wires"}, {3, u"Three wires"}, {4, u"Four wires"}};
constexpr CodeTable kRJTypes = {{0, u"Disabled"}, {1, u"Enabled"}};
constexpr CodeTable kBlocks = {{0, u"Physical"},        {1, u"Transducer"},      {3, u"Analog Output 1"},
                               {4, u"Analog Output 2"}, {5, u"Analog Input 1"},  {6, u"Analog Input 2"},
                               {7, u"Analog Input 3"},  {8, u"Analog Input 4"},  {9, u"Analog Input 5"},
                               {10, u"Analog Input 6"}, {11, u"Analog Input 7"}, {12, u"Analog Input 8"},
                               {13, u"Analog Input 9"}, {14, u"Analog Input 10"}};
constexpr CodeTable kDecPoints = {{1, u"1"}, {2, u"2"}, {3, u"3"}};
constexpr CodeTable kFlags = {{0, u"False"}, {1, u"True"}};
constexpr CodeTable kLCDSwitch = {{1, u"1"}, {2, u"2"}, {3, u"3"}, {4, u"4"}, {5, u"5"},
                                  {6, u"6"}, {7, u"7"}, {8, u"8"}, {9, u"9"}, {10, u"10"}};
constexpr CodeTable kBackupRestore = {
    {0, u"Initial Value"}, {1, u"Restore Factory Calibration"}, {3, u"Restore Trd Blk Default Data"}};
// Physical-block commands: 0x09CA warm start-up, 0x0A98 reset of the bus address.
constexpr CodeTable kFactoryReset = {{0, u"No Function"},
                                     {1, u"Factory Reset Parameters"},
                                     {2506, u"Warm Startup"},
                                     {2712, u"Factory Reset Address"}};
constexpr CodeTable kGSDIdentNumber = {{0, u"Profile Specific"}, {1, u"Manufacturer Specific"}};
constexpr CodeTable kWriteProtection = {{0, u"Write Locked"}, {2457, u"Write Unlocked"}};

}  // namespace

std::u16string TargetModeToText(std::int32_t mode) {
  return CodeToText(kModes, mode);
}
std::u16string ActualModeToText(std::int32_t mode) {
  return CodeToText(kModes, mode);
}

std::u16string AIChannelToText(std::int32_t channel) {
  // High byte: transducer input 1..10; low byte: relative index of the transducer value. The text
  // names the value only.
  if (channel == 0) return u"Disconnected";
  if (channel < 0 || channel > 0xFFFF) return {};
  const std::int32_t input = channel >> 8;
  if (input < 1 || input > 10) return {};
  return CodeToText({{8, u"PV"}, {10, u"Sec. Value 1"}, {11, u"Sec. Value 2"}}, channel & 0xFF);
}

std::u16string AIFailSafeTypeToText(std::int32_t type) {
  return CodeToText(kAIFailSafeTypes, type);
}
std::u16string SimulateToText(std::int32_t enable) {
  return CodeToText(kSimulate, enable);
}
std::u16string AOFailSafeTypeToText(std::int32_t type) {
  return CodeToText(kAOFailSafeTypes, type);
}
std::u16string DiscreteValveToText(std::int32_t position) {
  return CodeToText(kDiscreteValve, position);
}
std::u16string SensorTypeToText(std::int32_t type) {
  return CodeToText(kSensorTypes, type);
}
std::u16string MeasuredTypeToText(std::int32_t type) {
  return CodeToText(kMeasuredTypes, type);
}
std::u16string SensorConnectionToText(std::int32_t connection) {
  return CodeToText(kSensorConnections, connection);
}
std::u16string RJTypeToText(std::int32_t type) {
  return CodeToText(kRJTypes, type);
}
std::u16string BlockToText(std::int16_t block) {
  return CodeToText(kBlocks, block, u"None");
}

std::u16string RelIndexToText(std::int32_t index, const std::u16string&) {
  return CodeToText({{5, u"Target Mode"},
                     {8, u"Primary Value 1"},
                     {9, u"SP"},
                     {10, u"Output"},
                     {12, u"Readback"},
                     {13, u"Primary Value 2"},
                     {18, u"Primary Value 3"},
                     {23, u"Primary Value 4"},
                     {28, u"Primary Value 5"},
                     {33, u"Primary Value 6"},
                     {37, u"Output."},
                     {38, u"Primary Value 7"},
                     {43, u"Primary Value 8"},
                     {49, u"Primary Value 9"},
                     {52, u"Primary Value 10"}},
                    index, u"User Index");
}
std::u16string RelIndexToText2(std::int32_t index, const std::u16string& blockName) {
  return RelIndexToText(index, blockName);
}

std::u16string DecPointToText(std::int16_t point) {
  return CodeToText(kDecPoints, point);
}
std::u16string AlphaNumToText(std::int16_t flag) {
  return CodeToText(kFlags, flag);
}
std::u16string BargraphToText(std::int16_t flag) {
  return CodeToText(kFlags, flag);
}
std::u16string LCDSwitchToText(std::int16_t setting) {
  return CodeToText(kLCDSwitch, setting);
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
std::u16string GSDSelectorToText(std::int32_t selector) {
  return CodeToText(kGSDIdentNumber, selector);
}
std::u16string WriteProtectionToText(std::int32_t protection) {
  return CodeToText(kWriteProtection, protection);
}

std::u16string ModeToHex(const std::u16string& text) {
  return TextToHex(kModes, text);
}
std::u16string AOFailSafeTypeToHex(const std::u16string& text) {
  return TextToHex(kAOFailSafeTypes, text);
}
std::u16string SensorTypeToHex(const std::u16string& text) {
  return TextToHex(kSensorTypes, text);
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
std::u16string FactoryResetToHex(const std::u16string& text) {
  return TextToHex(kFactoryReset, text, 4);
}
std::u16string GSDIdentNumberToHex(const std::u16string& text) {
  return TextToHex(kGSDIdentNumber, text);
}

}  // namespace krg60ui::mEnumeration
