// A device as the simulated bus knows it: its ident number and its parameters by (slot, index) with
// their initial bytes. Profiles are plain data; each device adds its own in a file of this folder
// with a function that returns it (a static library would drop self-registering files).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct ProfileRow {
  std::uint8_t slot = 0;
  std::uint8_t index = 0;
  std::string_view initial;  // the parameter's bytes as hex text, two digits a byte
  bool writable = true;
};

// A table the device shows one entry at a time: the one-byte selector (slot, selectorIndex) picks
// the entry that (slot, entryIndex), a row of the profile, reads and writes.
struct ProfileEntryTable {
  std::uint8_t slot = 0;
  std::uint8_t selectorIndex = 0;
  std::uint8_t entryIndex = 0;
  std::size_t entries = 0;
};
// Entry n's initial value, `bytes` long: the entry parameter's slot and index bytes, then 0xE0 + n,
// then filler; distinct for every entry and from every row's value.
std::string EntryInitialValue(const ProfileEntryTable& table, std::size_t n, std::size_t bytes);

struct DeviceProfile {
  std::string_view name;
  std::uint16_t identNumber = 0;
  std::span<const ProfileRow> rows;
  std::span<const ProfileEntryTable> tables = {};
};

// What is wrong with a profile, one line each; empty when it is sound. Flags an initial value that
// is not hex of whole bytes, an address given twice, and an initial value that another row has
// too (with distinct values a read from the wrong address shows in a test).
std::vector<std::string> ProfileProblems(const DeviceProfile& profile);

// A parameter a profile holds, by address and byte count.
struct ParameterShape {
  std::uint8_t slot = 0;
  std::uint8_t index = 0;
  std::size_t bytes = 1;
};

// Profile rows built from parameter shapes, each with a value of its byte count distinct from every
// other: a one-byte parameter takes the next number from `firstByte` up, a longer one starts with its
// slot and index bytes. The table owns the texts its rows point into.
struct ProfileTable {
  std::vector<std::string> values;
  std::vector<ProfileRow> rows;
};
ProfileTable DistinctValueRows(std::span<const ParameterShape> parameters, unsigned firstByte);

}  // namespace sim
