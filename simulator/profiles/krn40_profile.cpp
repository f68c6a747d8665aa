/*
 * Joins the data-set parameters, the page parameters and the logic state parameters into one
 * device profile. BuildLayout makes the list once and keeps it in a static, so the texts that the
 * rows point into outlive both the profile and its callers. The data-set rows come first, and
 * Krn40InitialValue looks up the same texts by row number.
 */
#include "simulator/profiles/krn40_profile.h"

#include <cstdio>
#include <vector>

#include "simulator/profiles/krn40_logic_state_parameters.h"
#include "simulator/profiles/krn40_page_parameters.h"

namespace sim {
namespace {

struct Kind {
  std::uint8_t index;
  std::size_t bytes;
};

// A channel's parameters in data-set order; the byte counts are those of the data-set defaults.
constexpr Kind kDiKinds[] = {{21, 1}, {31, 1}, {36, 1}, {37, 1}, {26, 2}};
constexpr Kind kDoKinds[] = {{21, 1}, {34, 1}, {35, 4}, {36, 1}, {37, 1}};
constexpr std::uint8_t kDiChannels = 16, kDoChannels = 8;

struct Layout {
  std::vector<std::string> values;  // owns the texts the rows point into
  std::vector<ProfileRow> rows;
};

// Pads the row number to the parameter's size: row 83 with 4 bytes gives 00000053. Two hex digits
// hold it, so rows must stay below 256.
std::string Value(std::size_t row, std::size_t bytes) {
  char last[3];
  std::snprintf(last, sizeof last, "%02X", static_cast<unsigned>(row));
  return std::string(2 * (bytes - 1), '0') + last;
}

const Layout& BuildLayout() {
  static const Layout layout = [] {
    Layout l;
    struct Address {
      std::uint8_t slot, index;
      std::size_t bytes;
    };
    // The order here is the data-set order: rows 1-80 are the 16 input channels in slots 14-29,
    // rows 81-120 the 8 output channels in slots 6-13.
    std::vector<Address> addresses;
    for (std::uint8_t n = 1; n <= kDiChannels; ++n)
      for (const Kind& k : kDiKinds)
        addresses.push_back({static_cast<std::uint8_t>(13 + n), k.index, k.bytes});
    for (std::uint8_t n = 1; n <= kDoChannels; ++n)
      for (const Kind& k : kDoKinds)
        addresses.push_back({static_cast<std::uint8_t>(5 + n), k.index, k.bytes});
    l.values.reserve(addresses.size());
    for (std::size_t p = 1; p <= addresses.size(); ++p) l.values.push_back(Value(p, addresses[p - 1].bytes));
    for (std::size_t p = 1; p <= addresses.size(); ++p)
      l.rows.push_back({addresses[p - 1].slot, addresses[p - 1].index, l.values[p - 1], true});
    l.rows.insert(l.rows.end(), Krn40PageRows().begin(), Krn40PageRows().end());  // what the pages read
    l.rows.insert(l.rows.end(), Krn40LogicStateRows().begin(), Krn40LogicStateRows().end());
    return l;
  }();
  return layout;
}

}  // namespace

const DeviceProfile& Krn40Profile() {
  static const DeviceProfile profile{"KRN40-P", kKrn40IdentNumber, BuildLayout().rows};
  return profile;
}

// Rows count from 1; row 0 or a row above 120 makes at() throw, as the appended rows have no text
// here.
std::string Krn40InitialValue(std::size_t row) {
  return BuildLayout().values.at(row - 1);
}

}  // namespace sim
