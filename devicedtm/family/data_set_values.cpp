/*
 * Decides when two texts are one value, which text is kept for it, and whether an offered text may
 * be stored. Decoding as hexadecimal underlies all three. CheckOfferedValues applies the check row
 * by row and hands back either a complete list or one error.
 */
#include "devicedtm/family/data_set_values.h"

#include "com/errors.h"
#include "com/text.h"

bool SameValue(std::u16string_view held, std::u16string_view offered) {
  if (held == offered) return true;
  const auto heldBytes = com::HexToBytes(held);
  // Texts that do not decode match only when equal; without the first test two undecodable texts
  // would compare as the same.
  return heldBytes && heldBytes == com::HexToBytes(offered);
}

std::u16string StoredValue(std::u16string_view offered) {
  const auto bytes = com::HexToBytes(offered);
  return bytes ? com::BytesToHex(*bytes) : std::u16string(offered);
}

std::optional<std::u16string> UnsoundValueReason(std::u16string_view value,
                                                 std::optional<std::size_t> bytes) {
  if (value == kNoValueGiven) return u"no value is given";
  if (value.empty()) return u"the value is empty";
  const auto sent = com::HexToBytes(value);
  const std::u16string quoted = u"the value " + com::Quoted(value);
  if (!sent) return quoted + u" is not hexadecimal text of whole bytes";
  // "0A1B" is two bytes, so it passes for a length of 2 and is refused for 4.
  if (bytes && sent->size() != *bytes)
    return quoted + u" has " + com::FormatDecimal(static_cast<std::int64_t>(sent->size())) +
           u" bytes where the parameter has " + com::FormatDecimal(static_cast<std::int64_t>(*bytes));
  return std::nullopt;
}

std::optional<std::u16string> UnusableValueReason(const DataSetVariable& variable,
                                                  std::u16string_view current, std::u16string_view value) {
  // Only the exact text skips the check: "0b" offered against a held "0B" still has to be sound
  // and of the right length.
  if (value == current) return std::nullopt;
  return UnsoundValueReason(value, variable.bytes);
}

OfferedValues CheckOfferedValues(const DataSetView& dataSet, const OfferedValues& offered) {
  OfferedValues taken(dataSet.table.size());
  std::u16string problems;
  for (std::size_t row = 0; row < dataSet.table.size() && row < offered.size(); ++row) {
    if (!offered[row] || *offered[row] == kNoValueGiven) continue;
    const std::u16string current = dataSet.variables[row].GetValue();
    if (const auto reason = UnusableValueReason(dataSet.table[row], current, *offered[row])) {
      problems += (problems.empty() ? u"" : u"; ") + dataSet.table[row].name + u": " + *reason;
      // Goes on after a refusal so that the one error names every bad row.
      continue;
    }
    taken[row] = *offered[row];
  }
  if (!problems.empty()) throw ComError{E_INVALIDARG, u"Values refused, nothing stored: " + problems, {}, {}};
  return taken;
}
