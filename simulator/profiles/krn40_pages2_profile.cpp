/*
 * Gives the logic parameters of slot 30 that the page rows leave out, each with an initial value
 * of its own. Parameters lists the indexes and sizes, Build turns them into rows once, and
 * Krn40LogicStateRows hands out a view of that static result. Build reads Krn40PageRows first,
 * because one-byte values must avoid those already used there.
 */
#include "simulator/profiles/krn40_pages2_profile.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "simulator/profiles/krn40_pages_profile.h"

namespace sim {
namespace {

constexpr std::uint8_t kLogicSlot = 30;

struct Parameter {
  std::uint8_t index;
  std::size_t bytes;
};

std::vector<Parameter> Parameters() {
  std::vector<Parameter> p;
  // Timers and counters from 85, three indexes each: the setting (held elsewhere), the running
  // value and the output.
  for (std::uint8_t first = 85; first <= 97; first = static_cast<std::uint8_t>(first + 3)) {
    p.push_back({static_cast<std::uint8_t>(first + 1), 2});
    p.push_back({static_cast<std::uint8_t>(first + 2), 1});
  }
  p.push_back({100, 1});  // RS flip-flop output
  p.push_back({101, 1});  // SR flip-flop output
  for (std::uint8_t n = 21; n <= 60; ++n)
    p.push_back({static_cast<std::uint8_t>(101 + n), 8});                         // logic lines
  for (std::uint8_t index = 162; index <= 165; ++index) p.push_back({index, 1});  // check, error, option
  return p;
}

std::string Hex(unsigned byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte & 0xFFu);
  return text;
}

struct Rows {
  std::vector<std::string> values;  // owns the texts the rows point into
  std::vector<ProfileRow> rows;
};

const Rows& Build() {
  static const Rows built = [] {
    std::set<std::string_view> taken;
    for (const ProfileRow& row : Krn40PageRows()) taken.insert(row.initial);
    Rows r;
    const auto parameters = Parameters();
    // One-byte values run down from FF while the page rows count up from 80 (hex), so a taken
    // number is stepped over and the two ranges stay apart.
    unsigned nextByte = 0xFF;
    for (const Parameter& p : parameters) {
      std::string value;
      if (p.bytes == 1) {
        while (taken.count(Hex(nextByte)) != 0) --nextByte;
        value = Hex(nextByte--);
      } else {
        // Slot and index make a longer value unique, then filler from B2 on: index 122 with 8
        // bytes gives 1E7AB2B3B4B5B6B7.
        value = Hex(kLogicSlot) + Hex(p.index);
        for (std::size_t k = 2; k < p.bytes; ++k) value += Hex(static_cast<unsigned>(0xB0 + k));
      }
      r.values.push_back(std::move(value));
    }
    // Rows are made only after the last text is stored, since a growing vector may move its
    // strings and leave the rows pointing at freed memory.
    for (std::size_t i = 0; i < parameters.size(); ++i)
      r.rows.push_back({kLogicSlot, parameters[i].index, r.values[i], true});
    return r;
  }();
  return built;
}

}  // namespace

std::span<const ProfileRow> Krn40LogicStateRows() {
  return Build().rows;
}

}  // namespace sim
