// The KRN40 data set: PVTypeTRD, then the 120 settings of the 16 discrete-input and 8 discrete-output
// blocks, generated from the kinds of a channel (name, default, parameter index).
#pragma once

#include <cstddef>
#include <vector>

#include "devicedtm/family/data_set_variable.h"

namespace krn40 {

inline constexpr std::size_t kDiChannels = 16;
inline constexpr std::size_t kDoChannels = 8;
inline constexpr std::size_t kKindsPerChannel = 5;
inline constexpr std::size_t kDeviceVariableCount = (kDiChannels + kDoChannels) * kKindsPerChannel;  // 120
inline constexpr std::size_t kDataSetSize = kDeviceVariableCount + 1;                                // 121
// Persistent objects ahead of the data set: the tag (0) and the bus information (1).
inline constexpr std::size_t kObjectsBeforeDataSet = 2;
inline constexpr std::size_t kPersistentObjectCount = kObjectsBeforeDataSet + kDataSetSize;  // 123
// Values a write 92 (offline save) stores: TargetDI1 .. DIOutDI4.
inline constexpr std::size_t kOfflineSaveValues = 20;
inline constexpr std::size_t kRequestValues = 20;

// Row 0 is PVTypeTRD; row p (1..120) is the device variable at table position p: DI channels 1..16
// (TargetDI, InvertDI, FailSafeTypeDI, FailSafeValueDI, DIOutDI), then DO channels 1..8 (TargetDO,
// InvertDO, FailSafeTimeDO, FailSafeTypeDO, FailSafeValueDO).
const std::vector<DataSetVariable>& DataSetTable();

}  // namespace krn40
