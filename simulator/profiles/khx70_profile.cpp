#include "simulator/profiles/khx70_profile.h"

#include <cstdio>
#include <span>
#include <vector>

namespace sim {
namespace {

// Indexes with their byte counts (PA profile layouts) of one block kind.
struct Kind {
  std::uint8_t index;
  std::size_t bytes;
};

constexpr Kind kAnalogInput[] = {{21, 1}, {22, 3}, {23, 8}, {26, 5}, {27, 8}, {28, 10}, {30, 2}, {32, 4},
                                 {33, 1}, {34, 4}, {35, 4}, {37, 4}, {39, 4}, {41, 4},  {43, 4}, {50, 6}};
// The physical block shares slot 1 with AI block 1.
constexpr Kind kPhysical[] = {{118, 32}, {119, 16}, {124, 16}, {125, 2}, {126, 2}, {127, 16},
                              {128, 16}, {134, 2},  {135, 2},  {140, 1}, {143, 2}, {145, 1}};
// What the family's serial-number page reads in slot 2, beside AI block 2.
constexpr Kind kSerialNumbers[] = {{80, 16}, {81, 16}, {129, 16}, {131, 32}, {140, 1}};
constexpr Kind kTransducer[] = {{21, 1}, {24, 5}, {25, 2}, {26, 5}, {27, 5},  {28, 1}, {30, 1},  {35, 4},
                                {36, 4}, {37, 4}, {38, 4}, {49, 5}, {50, 1},  {52, 1}, {78, 10}, {79, 4},
                                {80, 4}, {84, 1}, {85, 1}, {86, 1}, {88, 16}, {89, 32}};
// Display lines 1 to 3 at 24, 30 and 36, the switch and the bar graph at 48 and 49, line 4 at 50.
constexpr Kind kDisplay[] = {{24, 1}, {25, 1}, {26, 1}, {27, 8}, {28, 1}, {29, 1}, {30, 1}, {31, 1}, {32, 1},
                             {33, 8}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 8}, {40, 1}, {41, 1},
                             {48, 1}, {49, 1}, {50, 1}, {51, 1}, {52, 1}, {53, 8}, {54, 1}};

struct Layout {
  std::vector<std::string> values;  // owns the texts the rows point into
  std::vector<ProfileRow> rows;
};

const Layout& BuildLayout() {
  static const Layout layout = [] {
    struct Parameter {
      std::uint8_t slot;
      Kind kind;
    };
    std::vector<Parameter> parameters;
    auto add = [&](std::uint8_t slot, std::span<const Kind> kinds) {
      for (const Kind& k : kinds) parameters.push_back({slot, k});
    };
    add(1, kAnalogInput);
    add(1, kPhysical);
    add(2, kAnalogInput);
    add(2, kSerialNumbers);
    add(3, kTransducer);
    add(4, kTransducer);
    add(5, kDisplay);
    Layout l;
    l.values.reserve(parameters.size());
    // Parameter n holds n in its last byte, zeros before it: distinct and of the parameter's length.
    for (std::size_t n = 1; n <= parameters.size(); ++n) {
      char last[3];
      std::snprintf(last, sizeof last, "%02X", static_cast<unsigned>(n));
      l.values.push_back(std::string(2 * (parameters[n - 1].kind.bytes - 1), '0') + last);
    }
    for (std::size_t n = 0; n < parameters.size(); ++n)
      l.rows.push_back({parameters[n].slot, parameters[n].kind.index, l.values[n], true});
    return l;
  }();
  return layout;
}

}  // namespace

const DeviceProfile& Khx70Profile() {
  static const DeviceProfile profile{"KHX70-PP", kKhx70IdentNumber, BuildLayout().rows};
  return profile;
}

}  // namespace sim
