// The byte counts of the KSM pressure transmitters' parameters their write pages write, by block:
// both devices keep a parameter of a block at the same index and of the same length. Only the
// parameters a page writes are listed.
#include "devicedtm/family/pa_block_bytes.h"
#include "devicedtm/ksm/pages/page_set.h"

namespace ksm::pages {
namespace {

using family::pages::ParameterSize;
using family::pages::SizeAt;

// The physical block (from 116) and the AI block (from 16) share their slot.
constexpr ParameterSize kPhysicalAndAi[] = {
    {21, 1}, {26, 5}, {28, 11}, {30, 2},   {32, 4},  {33, 1},  {34, 4},  {35, 4},  {37, 4}, {39, 4},
    {41, 4}, {43, 4}, {50, 6},  {118, 32}, {134, 1}, {135, 1}, {140, 1}, {143, 2}, {145, 1}};
constexpr ParameterSize kTotalizer[] = {{21, 1}, {27, 2}, {28, 2}, {29, 1}, {30, 1}, {31, 1},
                                        {32, 4}, {33, 4}, {34, 4}, {35, 4}, {36, 4}, {37, 4}};
// With the linearization table's number of points (54), type (49), operation (58), entry (55) and
// entry value (60).
constexpr ParameterSize kTransducer[] = {
    {27, 4},  {28, 4},  {30, 2},  {32, 2},  {33, 4},  {35, 2},   {36, 2},  {37, 2},   {38, 2},  {44, 2},
    {46, 2},  {49, 1},  {50, 8},  {51, 8},  {52, 4},  {53, 4},   {54, 1},  {55, 1},   {58, 1},  {60, 8},
    {75, 1},  {76, 5},  {77, 4},  {79, 1},  {82, 4},  {83, 1},   {84, 16}, {85, 1},   {86, 1},  {87, 1},
    {88, 1},  {89, 1},  {91, 1},  {92, 1},  {93, 1},  {94, 1},   {95, 1},  {104, 2},  {105, 4}, {106, 4},
    {107, 1}, {110, 1}, {111, 1}, {112, 4}, {113, 4}, {114, 4},  {115, 4}, {116, 16}, {118, 1}, {119, 4},
    {120, 4}, {121, 4}, {122, 1}, {123, 4}, {124, 4}, {126, 16}, {127, 4}, {128, 4}};
// Every display parameter a page writes is one byte.
constexpr std::size_t kDisplayParameter = 1;

}  // namespace

std::optional<std::size_t> ParameterBytes(const BlockLayout& layout, const family::pages::Address& address) {
  const struct {
    Block block;
    std::span<const ParameterSize> sizes;
  } blocks[] = {
      {Block::Physical, kPhysicalAndAi}, {Block::Totalizer, kTotalizer}, {Block::Transducer, kTransducer}};
  for (const auto& [block, sizes] : blocks)
    if (layout.Has(block) && layout.SlotOf(block) == address.slot) return SizeAt(sizes, address.index);
  if (layout.Has(Block::Display) && layout.SlotOf(Block::Display) == address.slot) return kDisplayParameter;
  return std::nullopt;
}

}  // namespace ksm::pages
