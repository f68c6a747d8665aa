#include "devicedtm/krn40/data_set.h"

#include "com/text.h"

namespace krn40 {
namespace {

struct ChannelKind {
  const char16_t* name;
  const char16_t* defaultValue;
  std::uint8_t index;
  std::size_t bytes;  // the parameter's length
};

// A DI channel ends with its output value; a DO channel has its fail-safe time after the inversion.
constexpr ChannelKind kDiKinds[kKindsPerChannel] = {
    {u"TargetDI", u"08", 21, 1},        {u"InvertDI", u"00", 31, 1},  {u"FailSafeTypeDI", u"00", 36, 1},
    {u"FailSafeValueDI", u"00", 37, 1}, {u"DIOutDI", u"0080", 26, 2},
};
constexpr ChannelKind kDoKinds[kKindsPerChannel] = {
    {u"TargetDO", u"08", 21, 1},
    {u"InvertDO", u"00", 34, 1},
    {u"FailSafeTimeDO", u"00000000", 35, 4},
    {u"FailSafeTypeDO", u"00", 36, 1},
    {u"FailSafeValueDO", u"00", 37, 1},
};
constexpr std::uint8_t kFirstDiSlot = 13;  // DI channel n lies in slot 13 + n
constexpr std::uint8_t kFirstDoSlot = 5;   // DO channel n lies in slot 5 + n

void AddChannels(std::vector<DataSetVariable>& table, const ChannelKind (&kinds)[kKindsPerChannel],
                 std::size_t channels, std::uint8_t slotBase) {
  for (std::size_t n = 1; n <= channels; ++n) {
    for (const ChannelKind& kind : kinds) {
      table.push_back(
          DeviceVariable(kind.name + com::FormatDecimal(static_cast<std::int64_t>(n)), kind.defaultValue,
                         Dpv1Address{static_cast<std::uint8_t>(slotBase + n), kind.index}, kind.bytes));
    }
  }
}

std::vector<DataSetVariable> BuildTable() {
  std::vector<DataSetVariable> table;
  table.reserve(kDataSetSize);
  table.push_back(PVTypeTRDVariable());
  AddChannels(table, kDiKinds, kDiChannels, kFirstDiSlot);
  AddChannels(table, kDoKinds, kDoChannels, kFirstDoSlot);
  return table;
}

}  // namespace

const std::vector<DataSetVariable>& DataSetTable() {
  static const std::vector<DataSetVariable> table = BuildTable();
  return table;
}

}  // namespace krn40
