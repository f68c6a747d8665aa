// The values a write 92 (offline save) or a parameter import offers the data set, checked before
// any is stored. A value is taken when it is hexadecimal text of whole bytes of the variable's
// parameter length; "None" means no value given, and the variable keeps its text; a value equal to
// the text the variable holds changes nothing and is taken whatever it holds (so a control may send
// back what it read), and so does hex text of the bytes it holds in other letter case. Anything else
// refuses the whole request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicedtm/family/command_request.h"
#include "devicedtm/family/data_set_exchange.h"

// Whether two texts are one value: equal texts, or hexadecimal texts of the same bytes ("0b", "0B").
bool SameValue(std::u16string_view held, std::u16string_view offered);

// The text a data set keeps for an offered value: hexadecimal text as the device gives it back (upper
// case), anything else as it came.
std::u16string StoredValue(std::u16string_view offered);

// Why `value` cannot be sent to a parameter of `bytes` bytes (any length when none is known): it
// is "None" (no value given), empty, not hexadecimal text of whole bytes or of another length;
// nothing when it can.
std::optional<std::u16string> UnsoundValueReason(std::u16string_view value, std::optional<std::size_t> bytes);

// Why `value` cannot go into `variable`, which now holds `current`; nothing when it can.
std::optional<std::u16string> UnusableValueReason(const DataSetVariable& variable,
                                                  std::u16string_view current, std::u16string_view value);

// `offered` holds one entry per table row (none: the row is not offered). Answers, per row, the text
// to store, or none where the variable keeps its text. Raises ComError{E_INVALIDARG} naming every
// unusable value with its reason; nothing is changed here.
using OfferedValues = std::vector<std::optional<std::u16string>>;
OfferedValues CheckOfferedValues(const DataSetView& dataSet, const OfferedValues& offered);
