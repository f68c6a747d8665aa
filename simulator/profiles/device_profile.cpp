#include "simulator/profiles/device_profile.h"

#include <map>
#include <set>
#include <utility>

#include "com/text.h"

namespace sim {
namespace {

std::string AddressText(const ProfileRow& row) {
  return "(" + std::to_string(row.slot) + ", " + std::to_string(row.index) + ")";
}

}  // namespace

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
    const auto [it, fresh] = values.emplace(row.initial, &row);
    if (!fresh) {
      problems.push_back(AddressText(row) + ": same initial value as " + AddressText(*it->second));
    }
  }
  return problems;
}

}  // namespace sim
