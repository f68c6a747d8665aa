// The byte counts of the KRN40-P's parameters its write pages write, by slot: the physical block
// beside AI 1 in slot 1, the AI blocks in slots 1-3, the AO blocks in 4 and 5, the discrete outputs
// in 6-13 and inputs in 14-29 (the settings the data set holds, and a few more), the factory,
// input-channel and logic settings in slot 30 and the display in slot 31.
#include "devicedtm/family/pa_block_bytes.h"
#include "devicedtm/krn40/data_set.h"
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {
namespace {

constexpr std::int32_t kSlot30 = 30, kDisplaySlot = 31;
constexpr ParameterSize kDiscreteOutput[] = {{22, 3}, {25, 2}, {26, 2}, {30, 2}, {38, 2}};
constexpr ParameterSize kDiscreteInput[] = {{22, 3}};
constexpr ParameterSize kSlot30Settings[] = {{21, 1}, {46, 4}, {50, 1}, {54, 1}, {85, 2},
                                             {88, 2}, {91, 2}, {94, 2}, {97, 2}};
// Input channel c (0-2) from 24 + 5c: primary value, sensor type, connection, RJ type, scale; its
// measured type at 41 + c.
constexpr ParameterSize kInputChannel[] = {{0, 5}, {1, 1}, {2, 1}, {3, 1}, {4, 11}};
constexpr std::int32_t kMeasuredTypes = 41, kFailSafeD = 63, kLogicLines = 102;
constexpr int kChannels = 3, kFailSafeOutputs = 8, kLines = 60, kLogicLineBytes = 8;
// The check, error and option settings behind the logic lines.
constexpr std::int32_t kLogicOptions = 162, kLogicOptionCount = 4;
// Display line n (0-7) from 24 + 6n: function block, relative index, element, mnemonic, decimal
// point, alphanumeric flag; then the switch and the bar graph.
constexpr ParameterSize kDisplayLine[] = {{0, 1}, {1, 1}, {2, 1}, {3, 8}, {4, 1}, {5, 1}};
constexpr ParameterSize kDisplaySwitches[] = {{72, 1}, {73, 1}};
constexpr int kDisplayLines = 8;

std::optional<std::size_t> Slot30Bytes(std::int32_t index) {
  if (const auto size = SizeAt(kSlot30Settings, index)) return size;
  for (int c = 0; c < kChannels; ++c) {
    if (const auto size = SizeAt(kInputChannel, index, 24 + 5 * c)) return size;
    if (index == kMeasuredTypes + c) return 1;
  }
  if (index >= kFailSafeD && index < kFailSafeD + kFailSafeOutputs) return 1;
  if (index >= kLogicLines && index < kLogicLines + kLines) return kLogicLineBytes;
  if (index >= kLogicOptions && index < kLogicOptions + kLogicOptionCount) return 1;
  return std::nullopt;
}

std::optional<std::size_t> DisplayBytes(std::int32_t index) {
  if (const auto size = SizeAt(kDisplaySwitches, index)) return size;
  for (int n = 0; n < kDisplayLines; ++n)
    if (const auto size = SizeAt(kDisplayLine, index, 24 + 6 * n)) return size;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> ParameterBytes(const Address& address) {
  const std::int32_t slot = address.slot, index = address.index;
  if (const auto size = DataSetSizeAt(DataSetTable(), slot, index)) return size;
  if (const auto size = PaBlockSizeAt(address, kAISlots, kAOSlots)) return size;
  if (slot >= kDOSelector.first && slot <= kDOSelector.last) return SizeAt(kDiscreteOutput, index);
  if (slot >= kDISelector.first && slot <= kDISelector.last) return SizeAt(kDiscreteInput, index);
  if (slot == kSlot30) return Slot30Bytes(index);
  if (slot == kDisplaySlot) return DisplayBytes(index);
  return std::nullopt;
}

}  // namespace krn40::pages
