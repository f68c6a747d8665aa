// The byte counts of the KRG60-P's parameters its write pages write, by slot: the physical block
// beside AI 1 in slot 1, the AI blocks in slots 1-10, the AO blocks in 11 and 12, the transducer
// inputs in 13 and the display in 14.
#include "devicedtm/family/pa_block_bytes.h"
#include "devicedtm/krg60/pages/read_pages.h"

namespace krg60::pages {
namespace {

// Slot 13 beyond the inputs: target mode, backup/restore, main-board serial number, ordering code.
constexpr ParameterSize kTransducerBlock[] = {{21, 1}, {74, 1}, {75, 16}, {76, 32}};
// Inputs 1-8 from their first index: primary value, sensor type, connection, RJ type, output scale.
constexpr ParameterSize kSensorInput[] = {{0, 5}, {1, 1}, {2, 1}, {3, 1}, {4, 11}};
// Inputs 9 and 10: measured type, primary value, output scale.
constexpr ParameterSize kMeasuredInput[] = {{0, 1}, {1, 5}, {2, 11}};
// One display monitor: function block, relative index, element, mnemonic, decimal point, alphanumeric.
constexpr ParameterSize kMonitor[] = {{0, 1}, {1, 2}, {2, 1}, {3, 16}, {4, 1}, {5, 1}};
constexpr ParameterSize kDisplaySwitches[] = {{72, 1}, {73, 1}};  // switch, bar graph

std::optional<std::size_t> TransducerBytes(std::int32_t index) {
  if (const auto size = SizeAt(kTransducerBlock, index)) return size;
  for (int n = 1; n <= kInputs; ++n) {
    const InputIndexes input = TransducerInput(n);
    const std::int32_t first = n <= 8 ? input.primaryValue : input.type;
    if (const auto size = SizeAt(n <= 8 ? std::span<const ParameterSize>(kSensorInput)
                                        : std::span<const ParameterSize>(kMeasuredInput),
                                 index, first))
      return size;
  }
  return std::nullopt;
}

std::optional<std::size_t> DisplayBytes(std::int32_t index) {
  if (const auto size = SizeAt(kDisplaySwitches, index)) return size;
  for (int n = 1; n <= 10; ++n)
    if (const auto size = SizeAt(kMonitor, index, MonitorStart(n))) return size;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> ParameterBytes(const Address& address) {
  if (const auto size = PaBlockSizeAt(address, kAISlots, kAOSlots)) return size;
  if (address.slot == kTransducerSlot) return TransducerBytes(address.index);
  if (address.slot == kDisplaySlot) return DisplayBytes(address.index);
  return std::nullopt;
}

}  // namespace krg60::pages
