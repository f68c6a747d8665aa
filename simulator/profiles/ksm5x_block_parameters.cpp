/*
 * Lays the parameter tables of the transmitter blocks out over the slots a device gives them.
 * BuildKsmProfile walks the tables in a fixed order, pairs each index and size with the block's
 * slot, and passes the whole list to DistinctValueRows for the initial values. The tables hold no
 * slot, which lets devices with different slot layouts share them.
 */
#include "simulator/profiles/ksm5x_block_parameters.h"

namespace sim {
namespace {

struct Parameter {
  std::uint8_t index;
  std::size_t bytes;
};

// Physical block (from 116) and AI block (from 16) share slot 1.
constexpr Parameter kPhysicalAndAi[] = {
    {21, 1},   {22, 1},  {23, 8},  {26, 5},   {27, 8},  {28, 11}, {29, 1},  {30, 2},  {32, 4},
    {33, 1},   {34, 4},  {35, 4},  {37, 4},   {39, 4},  {41, 4},  {43, 4},  {50, 6},  {118, 32},
    {124, 16}, {125, 2}, {126, 2}, {128, 16}, {134, 1}, {135, 1}, {140, 1}, {143, 2}, {145, 1},
};
constexpr Parameter kTotalizer[] = {
    {21, 1}, {22, 1}, {23, 8}, {26, 5}, {27, 2}, {28, 2}, {29, 1}, {30, 1},
    {31, 1}, {32, 4}, {33, 4}, {34, 4}, {35, 4}, {36, 4}, {37, 4},
};
// Index 55 (one byte) and index 60 (eight bytes, X and Y) must stay in this table, as
// KsmLinearizationTable names them as point selector and point.
constexpr Parameter kTransducer[] = {
    {21, 1},  {22, 1},   {24, 5},  {25, 4},  {26, 4},  {27, 4},  {28, 4},  {29, 4},  {30, 2},  {31, 5},
    {32, 2},  {33, 4},   {34, 5},  {35, 2},  {36, 2},  {37, 2},  {38, 2},  {43, 5},  {44, 2},  {45, 5},
    {46, 2},  {47, 5},   {49, 1},  {50, 8},  {51, 8},  {52, 4},  {53, 4},  {54, 1},  {55, 1},  {58, 1},
    {59, 1},  {60, 8},   {63, 4},  {64, 4},  {75, 1},  {76, 5},  {77, 4},  {78, 1},  {79, 1},  {80, 4},
    {81, 4},  {82, 4},   {83, 1},  {84, 16}, {85, 1},  {86, 1},  {87, 1},  {88, 1},  {89, 1},  {91, 1},
    {92, 1},  {93, 1},   {94, 1},  {95, 1},  {96, 16}, {99, 8},  {101, 1}, {102, 4}, {103, 4}, {104, 2},
    {105, 4}, {106, 4},  {107, 1}, {108, 1}, {109, 1}, {110, 1}, {111, 1}, {112, 4}, {113, 4}, {114, 4},
    {115, 4}, {116, 16}, {117, 2}, {118, 1}, {119, 4}, {120, 4}, {121, 4}, {122, 1}, {123, 4}, {124, 4},
    {125, 4}, {126, 16}, {127, 4}, {128, 4},
};
constexpr Parameter kDisplay[] = {
    {24, 1}, {25, 1}, {26, 1}, {27, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 1}, {32, 1},
    {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 1}, {40, 1}, {41, 1},
    {48, 1}, {49, 1}, {50, 1}, {51, 1}, {52, 1}, {53, 1}, {54, 1},
};

}  // namespace

ProfileTable BuildKsmProfile(const KsmBlockSlots& slots) {
  std::vector<ParameterShape> shapes;
  // Generic in its second parameter because the tables are arrays of different lengths, hence of
  // different types.
  auto add = [&](std::uint8_t slot, const auto& parameters) {
    // Slot 0 stands for a block the device lacks. Slots {1, 0, 2, 3} therefore put the transducer
    // entries right behind those of slot 1, with no totalizer rows between.
    if (slot == 0) return;
    for (const Parameter& parameter : parameters) shapes.push_back({slot, parameter.index, parameter.bytes});
  };
  add(slots.physical, kPhysicalAndAi);
  add(slots.totalizer, kTotalizer);
  add(slots.transducer, kTransducer);
  add(slots.display, kDisplay);
  return DistinctValueRows(shapes, 1);
}

}  // namespace sim
