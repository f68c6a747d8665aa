#include "devicedtm/family/data_set_values.h"

#include "com/errors.h"
#include "com/text.h"

std::optional<std::u16string> UnusableValueReason(const DataSetVariable& variable,
                                                  std::u16string_view current, std::u16string_view value) {
  if (value == current) return std::nullopt;
  if (value.empty()) return u"the value is empty";
  const auto bytes = com::HexToBytes(value);
  const std::u16string quoted = u"the value " + com::Quoted(value);
  if (!bytes) return quoted + u" is not hexadecimal text of whole bytes";
  if (bytes->size() != variable.bytes)
    return quoted + u" has " + com::FormatDecimal(static_cast<std::int64_t>(bytes->size())) +
           u" bytes where the parameter has " + com::FormatDecimal(static_cast<std::int64_t>(variable.bytes));
  return std::nullopt;
}

OfferedValues CheckOfferedValues(const DataSetView& dataSet, const OfferedValues& offered) {
  OfferedValues taken(dataSet.table.size());
  std::u16string problems;
  for (std::size_t row = 0; row < dataSet.table.size() && row < offered.size(); ++row) {
    if (!offered[row] || *offered[row] == kNoValueGiven) continue;
    const std::u16string current = dataSet.variables[row].GetValue();
    if (const auto reason = UnusableValueReason(dataSet.table[row], current, *offered[row])) {
      problems += (problems.empty() ? u"" : u"; ") + dataSet.table[row].name + u": " + *reason;
      continue;
    }
    taken[row] = *offered[row];
  }
  if (!problems.empty()) throw ComError{E_INVALIDARG, u"Values refused, nothing stored: " + problems, {}, {}};
  return taken;
}
