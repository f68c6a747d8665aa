// What the driver server takes for each setting QuillonDTM passes with every connect and live list:
// a value outside it makes every connect fail, so an import refuses it instead of storing it.
#pragma once

#include <cstddef>
#include <string>

namespace quillon {

// Why no interface takes `value` for the setting of kSettings row `row` (its name first); empty when
// it is taken, and for a setting that is passed to no interface.
std::u16string SettingRefusal(std::size_t row, const std::u16string& value);

}  // namespace quillon
