// The data-set state kept with the data set and shown to the controls and the parameter document.
#pragma once

#include <cstdint>
#include <string>

enum DataSetState : std::uint32_t {
  kDataSetDefault = 0,
  kDataSetValidModified = 1,
  kDataSetInvalidModified = 2,
  kDataSetAllDataLoaded = 3,
};

// "default", "validModified", "invalidModified", "allDataLoaded"; "unknown" for any other stored
// value (which is kept as it is).
std::u16string DataSetStateWord(std::uint32_t state);
