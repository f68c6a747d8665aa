#include "simulator/profiles/krg60_profile.h"

#include <initializer_list>
#include <span>
#include <vector>

#include "simulator/profiles/pa_block_parameters.h"

namespace sim {
namespace {

using Kind = pa::Parameter;
using pa::kAnalogInput;
using pa::kAnalogOutput;
using pa::kPhysical;
using pa::kSerialNumbers;

// Slot 13 beyond the inputs: target mode, backup/restore, main-board serial number, ordering code.
constexpr Kind kTransducerBlock[] = {{21, 1}, {74, 1}, {75, 16}, {76, 32}};
// One display monitor: function block, relative index, element, mnemonic, decimal point, alphanumeric.
constexpr Kind kMonitor[] = {{0, 1}, {1, 2}, {2, 1}, {3, 16}, {4, 1}, {5, 1}};
constexpr std::uint8_t kMonitorStarts[] = {24, 30, 36, 42, 48, 54, 60, 66, 79, 85};

void Add(std::vector<ParameterShape>& out, std::uint8_t slot, std::span<const Kind> kinds,
         std::uint8_t base = 0) {
  for (const Kind& k : kinds) out.push_back({slot, static_cast<std::uint8_t>(base + k.index), k.bytes});
}

std::vector<ParameterShape> Parameters() {
  std::vector<ParameterShape> p;
  Add(p, 1, kPhysical);
  Add(p, 2, kSerialNumbers);
  for (std::uint8_t slot = 1; slot <= 10; ++slot) Add(p, slot, kAnalogInput);
  for (std::uint8_t slot = 11; slot <= 12; ++slot) Add(p, slot, kAnalogOutput);
  Add(p, 13, kTransducerBlock);
  // Inputs 1-8: primary value, sensor type, sensor connection, RJ type, output scale.
  for (std::uint8_t n = 0; n < 8; ++n)
    Add(p, 13, std::initializer_list<Kind>{{0, 5}, {1, 1}, {2, 1}, {3, 1}, {4, 11}},
        static_cast<std::uint8_t>(24 + 5 * n));
  // Inputs 9 and 10: measured type, primary value, output scale.
  for (std::uint8_t first : {64, 67}) Add(p, 13, std::initializer_list<Kind>{{0, 1}, {1, 5}, {2, 11}}, first);
  for (std::uint8_t first : kMonitorStarts) Add(p, 14, kMonitor, first);
  Add(p, 14, std::initializer_list<Kind>{{72, 1}, {73, 1}});  // switch, bar graph
  return p;
}

const ProfileTable& Build() {
  // The one-byte values start above the small numbers a data set's defaults use.
  static const ProfileTable built = DistinctValueRows(Parameters(), 0x80);
  return built;
}

}  // namespace

const DeviceProfile& Krg60Profile() {
  static const DeviceProfile profile{"KRG60-P", kKrg60IdentNumber, Build().rows};
  return profile;
}

std::string Krg60InitialValue(std::uint8_t slot, std::uint8_t index) {
  for (const ProfileRow& row : Build().rows)
    if (row.slot == slot && row.index == index) return std::string(row.initial);
  return {};
}

}  // namespace sim
