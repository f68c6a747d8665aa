// The byte counts of the KHX70-PP's parameters its write pages write, by slot: AI 1 with the
// physical block in slot 1, AI 2 in slot 2, the two transducer blocks in slots 3 and 4 and the
// display in slot 5. Its AI blocks keep a ten-byte output scale and a process value scale.
#include "devicedtm/family/pa_block_bytes.h"
#include "devicedtm/khx70/data_set.h"
#include "devicedtm/khx70/pages/read_pages.h"

namespace khx70::pages {
namespace {

using family::pages::ParameterSize;
using family::pages::SizeAt;

constexpr ParameterSize kAnalogInput[] = {{21, 1}, {22, 3}, {23, 8}, {26, 5}, {27, 8}, {28, 10},
                                          {30, 2}, {32, 4}, {33, 1}, {34, 4}, {35, 4}, {37, 4},
                                          {39, 4}, {41, 4}, {43, 4}, {50, 6}};
constexpr ParameterSize kPhysical[] = {{118, 32}, {119, 16}, {124, 16}, {125, 2}, {126, 2}, {127, 16},
                                       {128, 16}, {134, 2},  {135, 2},  {140, 1}, {143, 2}, {145, 1}};
constexpr ParameterSize kTransducer[] = {
    {21, 1}, {24, 5}, {25, 2}, {26, 5},  {27, 5}, {28, 1}, {30, 1}, {35, 4}, {36, 4}, {37, 4},  {38, 4},
    {49, 5}, {50, 1}, {52, 1}, {78, 10}, {79, 4}, {80, 4}, {84, 1}, {85, 1}, {86, 1}, {88, 16}, {89, 32}};
// Lines 1 to 3 from 24, 30 and 36 and line 4 from 50: function block, relative index, element,
// mnemonic, decimal point, alphanumeric flag; the switch and the bar graph at 48 and 49.
constexpr ParameterSize kDisplayLine[] = {{0, 1}, {1, 1}, {2, 1}, {3, 8}, {4, 1}, {5, 1}};
constexpr std::int32_t kLineStarts[] = {24, 30, 36, 50};
constexpr ParameterSize kDisplaySwitches[] = {{48, 1}, {49, 1}};
constexpr std::int32_t kFirstTransducerSlot = 3, kLastTransducerSlot = 4, kDisplaySlot = 5;

std::optional<std::size_t> DisplayBytes(std::int32_t index) {
  if (const auto size = SizeAt(kDisplaySwitches, index)) return size;
  for (const std::int32_t first : kLineStarts)
    if (const auto size = SizeAt(kDisplayLine, index, first)) return size;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> ParameterBytes(const family::pages::Address& address) {
  const std::int32_t slot = address.slot, index = address.index;
  if (const auto size = family::pages::DataSetSizeAt(DataSetTable(), slot, index)) return size;
  if (slot == 1)
    if (const auto size = SizeAt(kPhysical, index)) return size;
  if (slot == 1 || slot == 2) return SizeAt(kAnalogInput, index);
  if (slot >= kFirstTransducerSlot && slot <= kLastTransducerSlot) return SizeAt(kTransducer, index);
  if (slot == kDisplaySlot) return DisplayBytes(index);
  return std::nullopt;
}

}  // namespace khx70::pages
