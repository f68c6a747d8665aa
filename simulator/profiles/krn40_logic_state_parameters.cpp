#include "simulator/profiles/krn40_logic_state_parameters.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "com/text.h"
#include "simulator/profiles/krn40_page_parameters.h"

namespace sim {
namespace {

constexpr std::uint8_t kLogicSlot = 30;

// Index and byte count of each parameter, in slot 30.
std::vector<std::pair<std::uint8_t, std::size_t>> Parameters() {
  std::vector<std::pair<std::uint8_t, std::size_t>> p;
  // Timers and counters from 85, three indexes each: the setting (held elsewhere), the running
  // value and the output.
  for (unsigned first = 85; first <= 97; first += 3) {
    p.emplace_back(first + 1, 2);
    p.emplace_back(first + 2, 1);
  }
  p.emplace_back(100, 1);                                                      // RS flip-flop output
  p.emplace_back(101, 1);                                                      // SR flip-flop output
  for (unsigned line = 21; line <= 60; ++line) p.emplace_back(101 + line, 8);  // logic lines
  for (unsigned index = 162; index <= 165; ++index) p.emplace_back(index, 1);  // check, error, option
  return p;
}

struct Rows {
  std::vector<std::string> values;  // owns the texts the rows point into
  std::vector<ProfileRow> rows;
};

const Rows& Build() {
  static const Rows built = [] {
    std::set<std::string_view> taken;
    for (const ProfileRow& row : Krn40PageRows()) taken.insert(row.initial);
    const auto parameters = Parameters();
    Rows r;
    r.values.reserve(parameters.size());  // the rows point into it: no reallocation
    std::uint8_t nextByte = 0xFF;
    for (const auto& [index, bytes] : parameters) {
      com::Bytes value;
      if (bytes == 1) {
        while (taken.contains(Narrow(com::BytesToHex({nextByte})))) --nextByte;
        value = {nextByte--};
      } else {
        value = {kLogicSlot, index};
        for (std::size_t k = 2; k < bytes; ++k) value.push_back(static_cast<std::uint8_t>(0xB0 + k));
      }
      r.values.push_back(Narrow(com::BytesToHex(value)));
      r.rows.push_back({kLogicSlot, index, r.values.back(), true});
    }
    return r;
  }();
  return built;
}

}  // namespace

std::span<const ProfileRow> Krn40LogicStateRows() {
  return Build().rows;
}

}  // namespace sim
