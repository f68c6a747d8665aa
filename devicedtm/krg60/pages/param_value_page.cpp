// Read 41: one parameter named by the display texts the control's monitor lists offer, a block name
// and a parameter name, each matched as a whole, case included.
#include <optional>

#include "com/text.h"
#include "devicedtm/krg60/pages/read_pages.h"

namespace krg60::pages {
namespace {

enum class BlockKind { Transducer, AnalogInput, AnalogOutput };

struct NamedBlock {
  BlockKind kind;
  std::int32_t slot;
};

std::optional<NamedBlock> FindBlock(std::u16string_view name) {
  if (name == u"Transducer") return NamedBlock{BlockKind::Transducer, kTransducerSlot};
  for (int n = 1; n <= 10; ++n)
    if (name == u"Analog Input " + com::FormatDecimal(n)) return NamedBlock{BlockKind::AnalogInput, n};
  for (int n = 1; n <= 2; ++n)
    if (name == u"Analog Output " + com::FormatDecimal(n)) return NamedBlock{BlockKind::AnalogOutput, 10 + n};
  return std::nullopt;
}

// A block parameter: its relative index in the monitor list plus 16, and the blocks that have it.
struct BlockParameter {
  std::u16string_view name;
  std::int32_t index;
  bool transducer, analogInput, analogOutput;
};

// "SP" and "Output." are the operator setpoint and the output of an AO block, the parameters the AO
// pages read and write at 25 and 53. "Output" (no full stop) is the output of an AI block.
constexpr BlockParameter kBlockParameters[] = {
    {u"Target Mode", 21, true, true, true}, {u"SP", 25, false, false, true},
    {u"Readback", 28, false, false, true},  {u"Output.", 53, false, false, true},
    {u"Output", 26, false, true, false},
};

bool Has(const BlockParameter& parameter, BlockKind kind) {
  switch (kind) {
    case BlockKind::Transducer:
      return parameter.transducer;
    case BlockKind::AnalogInput:
      return parameter.analogInput;
    case BlockKind::AnalogOutput:
      return parameter.analogOutput;
  }
  return false;
}

std::optional<Address> ParamValueAddress(std::u16string_view block, std::u16string_view parameter) {
  // The primary values are the transducer inputs' own, whichever block the pair names.
  for (int n = 1; n <= kInputs; ++n)
    if (parameter == u"Primary Value " + com::FormatDecimal(n))
      return Address{kTransducerSlot, TransducerInput(n).primaryValue};
  const std::optional<NamedBlock> named = FindBlock(block);
  if (!named) return std::nullopt;
  for (const BlockParameter& candidate : kBlockParameters)
    if (parameter == candidate.name && Has(candidate, named->kind))
      return Address{named->slot, candidate.index};
  return std::nullopt;
}

}  // namespace

ReadPage ParamValuePage(Attributes attributes) {
  ReadPage page{
      .code = kParamValueCode, .handler = "ReadParamValue", .selector = {}, .reads = {}, .reply = {}};
  const std::optional<Address> address =
      ParamValueAddress(AttributeText(attributes, 1), AttributeText(attributes, 2));
  if (address) page.reads.push_back(*address);
  page.reply.push_back({u"ParamValue", address ? 0 : kNoRead});
  return page;
}

}  // namespace krg60::pages
