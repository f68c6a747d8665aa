// One row of a device DTM's data-set table: the variable's name (its tag in replies and its name
// among the exported variables), its repository key, its default, the byte length of its parameter
// and, for device parameters, the DP-V1 address where the whole-set transfers read and write it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct Dpv1Address {
  std::uint8_t slot = 0;
  std::uint8_t index = 0;
  bool operator==(const Dpv1Address&) const = default;
};

struct DataSetVariable {
  std::u16string name;
  std::u16string key;
  std::u16string defaultValue;
  std::optional<Dpv1Address> address;  // none for PVTypeTRD, which never reaches the device
  std::size_t bytes = 0;               // what a value given by the control or an import must hold
};

inline constexpr char16_t kRepositoryKeyPrefix[] = u"m_dtmVariables.m_o";
inline constexpr char16_t kPVTypeTRD[] = u"PVTypeTRD";

// A device variable keeps its repository copy under the prefixed name.
inline DataSetVariable DeviceVariable(std::u16string name, std::u16string defaultValue, Dpv1Address address,
                                      std::size_t bytes) {
  std::u16string key = kRepositoryKeyPrefix + name;
  return DataSetVariable{std::move(name), std::move(key), std::move(defaultValue), address, bytes};
}
// PVTypeTRD (a 16-bit primary-value type) opens every family data set and is kept under its bare name.
inline DataSetVariable PVTypeTRDVariable() {
  return DataSetVariable{kPVTypeTRD, kPVTypeTRD, u"0000", std::nullopt, 2};
}
