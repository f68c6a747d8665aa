// The stored data-set stream: its identifier, the fields read from a stream before any of them is
// applied, so that a stream refused half way changes nothing, and the fields a save writes, taken
// from the data set as one step before the first byte goes to the frame's stream.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "com/stream.h"
#include "com/variant.h"
#include "dtmbase/persistence/device_type.h"

namespace stored_data_set {

inline constexpr char16_t kIdentifier[] = u"786733B6-1A38-4008-8279-35199C31106C";
inline constexpr std::uint32_t kVersion = 4;

struct Contents {
  std::uint32_t version = 0;      // 0: the stream has no header
  std::uint32_t objectCount = 0;  // N, from version 1
  CDeviceType deviceType;
  std::uint32_t dataSetState = 0;                                // from version 2
  bool modifiedInDevice = false;                                 // from version 3
  std::vector<std::pair<std::u16string, com::Variant>> entries;  // from version 4
  std::vector<std::u16string> texts;
  // Version 0 has no count: its texts run to the end of the stream. What stopped them early.
  std::exception_ptr textsCutShort;
};

// What a save writes, version 4: the device type as its XML text, then every field in stream order.
struct Written {
  std::u16string deviceType;
  std::uint32_t dataSetState = 0;
  bool modifiedInDevice = false;
  std::vector<std::pair<std::u16string, com::Variant>> entries;  // in key order
  std::vector<std::u16string> texts;                             // one per registered object
};

void Write(com::StreamWriter& writer, const Written& fields);

// Header and device type (the device type loaded from its text; 526 when it is no device type).
Contents ReadHead(com::StreamReader& reader);
// The fields after the device type, as far as the version has them, and the object texts.
void ReadRest(com::StreamReader& reader, Contents& contents);

}  // namespace stored_data_set
