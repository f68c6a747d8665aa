// The KRG60 data set: PVTypeTRD, then the 36 transducer settings of the ten inputs of the KRG60-P.
// Inputs 1 to 8 are temperature inputs (sensor type, connection, reference junction, output scale),
// inputs 9 and 10 analog inputs (measured type, output scale); every setting lives in slot 13.
#pragma once

#include <cstddef>
#include <vector>

#include "devicedtm/family/data_set_variable.h"

namespace krg60 {

inline constexpr std::size_t kDeviceVariableCount = 36;
inline constexpr std::size_t kDataSetSize = kDeviceVariableCount + 1;  // with PVTypeTRD: 37
// Persistent objects ahead of the data set: the tag (0) and the bus information (1).
inline constexpr std::size_t kObjectsBeforeDataSet = 2;
inline constexpr std::size_t kPersistentObjectCount = kObjectsBeforeDataSet + kDataSetSize;  // 39
// Attributes a read request carries, and a write request (the offline save uses all of them).
inline constexpr std::size_t kReadRequestValues = 11;
inline constexpr std::size_t kWriteRequestValues = 36;
inline constexpr std::size_t kTransducerBlockSlot = 13;

// Row 0 is PVTypeTRD; row p (1..36) is the device variable that offline-save attribute p carries.
const std::vector<DataSetVariable>& DataSetTable();

}  // namespace krg60
