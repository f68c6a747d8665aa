// The KHX70-PP data set: PVTypeTRD, then the 26 settings of the two AI blocks (slots 1 and 2) and
// the two temperature transducer blocks (slots 3 and 4), each with the DP-V1 address at which the
// whole-set transfers read and write it.
#pragma once

#include <cstddef>
#include <vector>

#include "devicedtm/family/data_set_variable.h"

namespace khx70 {

inline constexpr std::size_t kDeviceVariableCount = 26;
inline constexpr std::size_t kDataSetSize = kDeviceVariableCount + 1;  // with PVTypeTRD
// Persistent objects ahead of the data set: the tag (0) and the bus information (1).
inline constexpr std::size_t kObjectsBeforeDataSet = 2;
inline constexpr std::size_t kPersistentObjectCount = kObjectsBeforeDataSet + kDataSetSize;  // 29
// Attributes a request carries: a read names 11, a write 26 (the offline save: one per variable).
inline constexpr std::size_t kReadRequestValues = 11;
inline constexpr std::size_t kWriteRequestValues = 26;

// Row 0 is PVTypeTRD; row p (1..26) is the device variable at table position p.
const std::vector<DataSetVariable>& DataSetTable();

}  // namespace khx70
