// The PROFIBUS PA status byte as text (module mStatusProfibus): shown in the status lists of the
// analog input and output pages and written back as two hex digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class ComboBox;
}

namespace krg60ui::mStatusProfibus {

// The text of a status byte; a byte without its own text gives "Bad", "Uncertain" or "Good (NC)"
// by its quality. Never empty.
std::u16string StatusToText(std::int32_t status);
// The lowest byte whose text equals `text` exactly, as two hex digits; empty when none.
std::u16string StatusToHex(const std::u16string& text);
// The 146 texts of a status list in their fixed order.
const std::vector<std::u16string>& StatusListTexts();
// Empties the list and adds the status texts in order.
void FillStatusList(ui::ComboBox& list);

}  // namespace krg60ui::mStatusProfibus
