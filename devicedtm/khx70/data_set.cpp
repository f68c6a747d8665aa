#include "devicedtm/khx70/data_set.h"

namespace khx70 {
namespace {

// An output scale record: 850.0 and -200.0 as big-endian singles, then unit code 1001; 10 bytes.
constexpr char16_t kScale[] = u"44548000C348000003E9";

struct BlockVariable {
  const char16_t* name;  // without the block's suffix
  const char16_t* defaultValue;
  std::uint8_t index;
};

// Per block, in table order. A transducer block's sensor connection (52) comes before its
// reference-junction type (50), its output scale (78) before the two bias values (35, 36).
constexpr BlockVariable kAIVariables[] = {
    {u"Target", u"08", 21},        {u"OutScale", kScale, 28},    {u"Channel", u"0000", 30},
    {u"Damping", u"00000000", 32}, {u"FailSafeType", u"00", 33}, {u"FailSafeValue", u"00000000", 34},
};
constexpr BlockVariable kTransducerVariables[] = {
    {u"MeasuredType", u"80", 28},   {u"SensorType", u"66", 30}, {u"SensorConnection", u"02", 52},
    {u"RjType", u"00", 50},         {u"OutScale", kScale, 78},  {u"Channel1", u"00000000", 35},
    {u"Channel2", u"00000000", 36},
};

struct Block {
  const char16_t* suffix;
  std::uint8_t slot;
};

template <std::size_t N>
void AddBlock(std::vector<DataSetVariable>& table, const BlockVariable (&variables)[N], const Block& block) {
  for (const BlockVariable& v : variables)
    table.push_back(
        DeviceVariable(std::u16string(v.name) + block.suffix, v.defaultValue, {block.slot, v.index}));
}

std::vector<DataSetVariable> BuildTable() {
  std::vector<DataSetVariable> table;
  table.reserve(kDataSetSize);
  table.push_back(PVTypeTRDVariable());
  AddBlock(table, kAIVariables, {u"AI1", 1});
  AddBlock(table, kAIVariables, {u"AI2", 2});
  AddBlock(table, kTransducerVariables, {u"TRD1", 3});
  AddBlock(table, kTransducerVariables, {u"TRD2", 4});
  return table;
}

}  // namespace

const std::vector<DataSetVariable>& DataSetTable() {
  static const std::vector<DataSetVariable> table = BuildTable();
  return table;
}

}  // namespace khx70
