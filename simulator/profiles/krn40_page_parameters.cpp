#include "simulator/profiles/krn40_page_parameters.h"

#include <cstdint>
#include <vector>

#include "simulator/profiles/pa_block_parameters.h"

namespace sim {
namespace {

// Indexes with their byte counts (PA profile layouts) of one block kind.
using Kind = pa::Parameter;
using pa::kAnalogInput;
using pa::kAnalogOutput;
using pa::kPhysical;
using pa::kSerialNumbers;

// The data set holds the other discrete parameters the pages read.
constexpr Kind kDiscreteInput[] = {{22, 3}};
constexpr Kind kDiscreteOutput[] = {{22, 3}, {25, 2}, {26, 2}, {30, 2}, {38, 2}};
// Slot 30: factory settings, logic settings and timer/counter settings.
constexpr Kind kSlot30[] = {{21, 1}, {46, 4}, {50, 1}, {54, 1}, {85, 2}, {88, 2}, {91, 2}, {94, 2}, {97, 2}};

void Add(std::vector<ParameterShape>& out, std::uint8_t slot, std::span<const Kind> kinds) {
  for (const Kind& k : kinds) out.push_back({slot, k.index, k.bytes});
}

std::vector<ParameterShape> Parameters() {
  std::vector<ParameterShape> p;
  Add(p, 1, kPhysical);
  Add(p, 2, kSerialNumbers);
  for (std::uint8_t slot = 1; slot <= 3; ++slot) Add(p, slot, kAnalogInput);
  for (std::uint8_t slot = 4; slot <= 5; ++slot) Add(p, slot, kAnalogOutput);
  for (std::uint8_t slot = 6; slot <= 13; ++slot) Add(p, slot, kDiscreteOutput);
  for (std::uint8_t slot = 14; slot <= 29; ++slot) Add(p, slot, kDiscreteInput);
  Add(p, 30, kSlot30);
  // Input channels: primary value, sensor type, sensor connection, RJ type, scale; measured types.
  for (std::uint8_t channel = 0; channel < 3; ++channel) {
    const auto first = static_cast<std::uint8_t>(24 + 5 * channel);
    const Kind group[] = {{first, 5},
                          {std::uint8_t(first + 1), 1},
                          {std::uint8_t(first + 2), 1},
                          {std::uint8_t(first + 3), 1},
                          {std::uint8_t(first + 4), 11},
                          {std::uint8_t(41 + channel), 1}};
    Add(p, 30, group);
  }
  for (std::uint8_t n = 1; n <= 8; ++n) p.push_back({30, static_cast<std::uint8_t>(62 + n), 1});  // FailSafeD
  for (std::uint8_t n = 1; n <= 20; ++n)
    p.push_back({30, static_cast<std::uint8_t>(101 + n), 8});  // logic lines
  // Display: eight lines of function block, relative index, element, mnemonic, decimal point and
  // alphanumeric flag, then the switch and the bar graph.
  for (std::uint8_t line = 0; line < 8; ++line) {
    const auto first = static_cast<std::uint8_t>(24 + 6 * line);
    const Kind settings[] = {{first, 1},
                             {std::uint8_t(first + 1), 1},
                             {std::uint8_t(first + 2), 1},
                             {std::uint8_t(first + 3), 8},
                             {std::uint8_t(first + 4), 1},
                             {std::uint8_t(first + 5), 1}};
    Add(p, 31, settings);
  }
  Add(p, 31, std::initializer_list<Kind>{{72, 1}, {73, 1}});
  return p;
}

const ProfileTable& Build() {
  // The data set's one-byte values count from 01 upward; these start above them.
  static const ProfileTable built = DistinctValueRows(Parameters(), 0x80);
  return built;
}

}  // namespace

std::span<const ProfileRow> Krn40PageRows() {
  return Build().rows;
}

}  // namespace sim
