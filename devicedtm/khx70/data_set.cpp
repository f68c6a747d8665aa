#include "devicedtm/khx70/data_set.h"

namespace khx70 {
namespace {

// An output scale record: 850.0 and -200.0 as big-endian singles, then unit code 1001. The KHX70-PP
// keeps its scale records in 10 bytes, without the decimal-point byte other PA devices add.
constexpr char16_t kScale[] = u"44548000C348000003E9";
constexpr std::size_t kScaleBytes = 10;

struct BlockVariable {
  const char16_t* name;  // without the block's suffix
  const char16_t* defaultValue;
  std::uint8_t index;
  std::size_t bytes;  // the parameter's length
};

// Per block, in table order. A transducer block's sensor connection (52) comes before its
// reference-junction type (50), its output scale (78) before the two bias values (35, 36).
constexpr BlockVariable kAIVariables[] = {
    {u"Target", u"08", 21, 1},       {u"OutScale", kScale, 28, kScaleBytes},
    {u"Channel", u"0000", 30, 2},    {u"Damping", u"00000000", 32, 4},
    {u"FailSafeType", u"00", 33, 1}, {u"FailSafeValue", u"00000000", 34, 4},
};
constexpr BlockVariable kTransducerVariables[] = {
    {u"MeasuredType", u"80", 28, 1},        {u"SensorType", u"66", 30, 1},
    {u"SensorConnection", u"02", 52, 1},    {u"RjType", u"00", 50, 1},
    {u"OutScale", kScale, 78, kScaleBytes}, {u"Channel1", u"00000000", 35, 4},
    {u"Channel2", u"00000000", 36, 4},
};

struct Block {
  const char16_t* suffix;
  std::uint8_t slot;
};

template <std::size_t N>
void AddBlock(std::vector<DataSetVariable>& table, const BlockVariable (&variables)[N], const Block& block) {
  for (const BlockVariable& v : variables)
    table.push_back(DeviceVariable(std::u16string(v.name) + block.suffix, v.defaultValue,
                                   {block.slot, v.index}, v.bytes));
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
