// Small enumerations of the KRG60-P as the pages show them (module mEnumeration): number to text
// for the renderers, text to hex digits for the writes. Each is one fixed list of pairs; a number
// or text without a pair gives the empty text unless noted.
#pragma once

#include <cstdint>
#include <string>

namespace krg60ui::mEnumeration {

std::u16string TargetModeToText(std::int32_t mode);
std::u16string ActualModeToText(std::int32_t mode);
std::u16string AIChannelToText(std::int32_t channel);
std::u16string AIFailSafeTypeToText(std::int32_t type);
std::u16string SimulateToText(std::int32_t enable);
std::u16string AOFailSafeTypeToText(std::int32_t type);
std::u16string DiscreteValveToText(std::int32_t position);
std::u16string SensorTypeToText(std::int32_t type);
std::u16string MeasuredTypeToText(std::int32_t type);
std::u16string SensorConnectionToText(std::int32_t connection);
std::u16string RJTypeToText(std::int32_t type);
// "None" for a block without a pair.
std::u16string BlockToText(std::int16_t block);
// "User Index" for an index without a pair; the block name does not change the result.
std::u16string RelIndexToText(std::int32_t index, const std::u16string& blockName);
std::u16string RelIndexToText2(std::int32_t index, const std::u16string& blockName);
std::u16string DecPointToText(std::int16_t point);
std::u16string AlphaNumToText(std::int16_t flag);
std::u16string BargraphToText(std::int16_t flag);
std::u16string LCDSwitchToText(std::int16_t setting);
std::u16string BackupRestoreToText(std::int32_t command);
std::u16string FactoryResetToText(std::int32_t command);
std::u16string GSDIdentNumberToText(std::int32_t selector);
std::u16string GSDSelectorToText(std::int32_t selector);
std::u16string WriteProtectionToText(std::int32_t protection);

std::u16string ModeToHex(const std::u16string& text);
std::u16string AOFailSafeTypeToHex(const std::u16string& text);
std::u16string SensorTypeToHex(const std::u16string& text);
std::u16string MeasuredTypeToHex(const std::u16string& text);
std::u16string SensorConnectionToHex(const std::u16string& text);
std::u16string BackupRestoreToHex(const std::u16string& text);
// Four digits.
std::u16string FactoryResetToHex(const std::u16string& text);
std::u16string GSDIdentNumberToHex(const std::u16string& text);

}  // namespace krg60ui::mEnumeration
