/*
 * Builds profile rows with distinct values from parameter shapes, and checks finished profiles for
 * malformed or repeated values and repeated addresses. Both work on hex text, two digits a byte,
 * which rows view but do not own.
 */
#include "simulator/profiles/device_profile.h"

#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "com/text.h"

namespace sim {
namespace {

std::string AddressText(const ProfileRow& row) {
  return "(" + std::to_string(row.slot) + ", " + std::to_string(row.index) + ")";
}

std::string Hex(unsigned byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte & 0xFFu);
  return text;
}

}  // namespace

ProfileTable DistinctValueRows(std::span<const ParameterShape> parameters, unsigned firstByte) {
  ProfileTable table;
  table.values.reserve(parameters.size());
  unsigned nextByte = firstByte;
  for (const ParameterShape& p : parameters) {
    std::string value;
    if (p.bytes == 1) {
      value = Hex(nextByte++);
    } else {
      // Slot 13, index 75 with 16 bytes gives 0D 4B, then A2 up to AF; the address at the front
      // makes it distinct.
      value = Hex(p.slot) + Hex(p.index);
      for (std::size_t k = 2; k < p.bytes; ++k) value += Hex(static_cast<unsigned>(0xA0 + k));
    }
    table.values.push_back(std::move(value));
  }
  // The rows point into the values, which no longer move.
  for (std::size_t i = 0; i < parameters.size(); ++i)
    table.rows.push_back({parameters[i].slot, parameters[i].index, table.values[i], true});
  // Moving the table keeps the rows valid, as the strings stay in place; a copy's rows would still
  // view the original's texts.
  return table;
}

std::vector<std::string> ProfileProblems(const DeviceProfile& profile) {
  std::vector<std::string> problems;
  std::set<std::pair<std::uint8_t, std::uint8_t>> addresses;
  std::map<std::string_view, const ProfileRow*> values;
  for (const ProfileRow& row : profile.rows) {
    if (row.initial.empty() || !com::IsWellFormedHex(com::FromUtf8(row.initial))) {
      problems.push_back(AddressText(row) + ": initial value '" + std::string(row.initial) +
                         "' is not hex of whole bytes");
    }
    if (!addresses.insert({row.slot, row.index}).second)
      problems.push_back(AddressText(row) + ": given twice");
    // emplace keeps the first row with a value, so each later duplicate is reported against that
    // one.
    const auto [it, fresh] = values.emplace(row.initial, &row);
    if (!fresh) {
      problems.push_back(AddressText(row) + ": same initial value as " + AddressText(*it->second));
    }
  }
  return problems;
}

}  // namespace sim
