#include "devicedtm/krg60/data_set.h"

#include <span>

#include "com/text.h"

namespace krg60 {
namespace {

struct Setting {
  const char16_t* name;
  const char16_t* defaultValue;
  std::uint8_t offset;  // from the input's first index
  std::size_t bytes;    // the parameter's length: 1 for a type or connection, 11 for a scale record
};

// Input n (1..8) owns indexes 24 + 5(n-1) .. 28 + 5(n-1); its primary value, at the first of them,
// is live data and not part of the data set.
constexpr Setting kTemperatureInput[] = {
    {u"SensorTypeTrd", u"66", 1, 1},
    {u"SensorConnectionTrd", u"02", 2, 1},
    {u"RJTypeTrd", u"00", 3, 1},
    {u"ScaleOutTrd", u"44548000C348000003E900", 4, 11},  // 850.0 .. -200.0 degC
};
// Inputs 9 and 10 own three indexes from 64 and 67: measured type, primary value, output scale.
constexpr Setting kAnalogInput[] = {
    {u"MeasuredTypeTrd", u"01", 0, 1}, {u"ScaleOutTrd", u"41A000004080000004BB00", 2, 11},  // 20.0 .. 4.0 mA
};
constexpr int kTemperatureInputs = 8;

void AddInput(std::vector<DataSetVariable>& table, int input, std::uint8_t firstIndex,
              std::span<const Setting> settings) {
  for (const Setting& s : settings)
    table.push_back(DeviceVariable(s.name + com::FormatDecimal(input), s.defaultValue,
                                   Dpv1Address{static_cast<std::uint8_t>(kTransducerBlockSlot),
                                               static_cast<std::uint8_t>(firstIndex + s.offset)},
                                   s.bytes));
}

std::vector<DataSetVariable> BuildTable() {
  std::vector<DataSetVariable> table;
  table.reserve(kDataSetSize);
  table.push_back(PVTypeTRDVariable());
  for (int n = 1; n <= kTemperatureInputs; ++n)
    AddInput(table, n, static_cast<std::uint8_t>(24 + 5 * (n - 1)), kTemperatureInput);
  AddInput(table, 9, 64, kAnalogInput);
  AddInput(table, 10, 67, kAnalogInput);
  return table;
}

}  // namespace

const std::vector<DataSetVariable>& DataSetTable() {
  static const std::vector<DataSetVariable> table = BuildTable();
  return table;
}

}  // namespace krg60
