// The byte counts of the PA profile block parameters that the KRN40-P and KRG60-P keep alike, by
// index within their block: the physical block, the serial numbers read beside AI 2, and the analog
// input and output blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim::pa {

struct Parameter {
  std::uint8_t index;
  std::size_t bytes;
};

inline constexpr Parameter kPhysical[] = {{118, 32}, {119, 16}, {124, 16}, {125, 2}, {126, 2},
                                          {127, 16}, {128, 16}, {134, 2},  {135, 2}, {140, 1}};
// What the serial-number page reads in slot 2, beside the AI 2 parameters.
inline constexpr Parameter kSerialNumbers[] = {{80, 16}, {81, 16}, {129, 16}, {131, 32}, {140, 1}};
inline constexpr Parameter kAnalogInput[] = {{21, 1}, {22, 3}, {23, 8}, {26, 5}, {28, 11},
                                             {30, 2}, {32, 4}, {33, 1}, {34, 4}, {35, 4},
                                             {37, 4}, {39, 4}, {41, 4}, {43, 4}, {50, 6}};
inline constexpr Parameter kAnalogOutput[] = {{21, 1}, {22, 3}, {25, 5}, {27, 10}, {28, 5},
                                              {30, 5}, {39, 4}, {40, 1}, {41, 4},  {43, 5},
                                              {47, 2}, {48, 4}, {51, 6}, {53, 5},  {54, 10}};

}  // namespace sim::pa
