#include <stdexcept>

#include "com/text.h"
#include "interfaceui/common/item_text.h"
#include "interfaceui/jqx/views.h"

namespace jqxgui {

namespace {
// The five items in the order they are read and written, with the control of each.
struct NamedItem {
  const char16_t* name;
  int control;
  bool combo;
  const char16_t* label;
};
constexpr NamedItem kItems[] = {{u"SERIAL_PORT", kSerialPortCombo, true, u"Serial port"},
                                {u"INTERFACE", kModeCombo, true, u"Interface"},
                                {u"JQXADDRESS", kAddressEdit, false, u"JQX address"},
                                {u"SLOTTIME", kSlotTimeEdit, false, u"Slot time"},
                                {u"CONNECTTIME", kConnectTimeEdit, false, u"Connect time"}};

// A whole number of zero or more; false for anything else.
bool IsCount(const std::u16string& text) {
  try {
    return !text.empty() && text == com::Trim(text) && interfaceui::StrictDecimal(text) >= 0;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

void CJQXConfigMasterInterface::OnServices() {
  // Each item is filled on its own: one the DTM cannot give leaves only its own control empty.
  for (std::size_t i = 0; i < std::size(kItems); ++i) {
    try {
      const std::u16string text =
          interfaceui::VariantText(interfaceui::GetItemValue(*services_, kItems[i].name));
      if (kItems[i].combo) {
        ui::ComboBox* combo = Item<ui::ComboBox>(kItems[i].control);
        const int index = interfaceui::StrictDecimal(text);
        if (index >= 0 && index < combo->Count()) combo->SetCurSel(index);
      } else {
        SetItemText(kItems[i].control, text);
        shown_[i] = text;
      }
    } catch (...) {
    }
  }
}

void CJQXConfigMasterInterface::OnButton(int controlId) {
  if (controlId == kConfigureButton) OnConfigure();
}

void CJQXConfigMasterInterface::OnConfigure() {
  try {
    // Only items that hold a value go to the DTM: a list with nothing chosen and an empty edit
    // leave the DTM's value as it is. A changed edit must hold a whole number.
    std::vector<std::pair<const char16_t*, std::u16string>> sends;
    for (std::size_t i = 0; i < std::size(kItems); ++i) {
      if (kItems[i].combo) {
        const int index = Item<ui::ComboBox>(kItems[i].control)->CurSel();
        if (index >= 0) sends.emplace_back(kItems[i].name, com::FormatDecimal(index));
        continue;
      }
      const std::u16string text = ItemText(kItems[i].control);
      if (text.empty()) continue;
      if (text != shown_[i] && !IsCount(text)) {
        Env().messageBoxes.Show(std::u16string(kItems[i].label) + u": \"" + text + u"\" is no whole number.",
                                u"Master Configuration", ui::MB_OK | ui::MB_ICONWARNING);
        return;
      }
      sends.emplace_back(kItems[i].name, text);
    }
    if (!services_) return;
    for (const auto& [name, text] : sends) interfaceui::SetItemText(*services_, name, text);
  } catch (...) {
  }
}

}  // namespace jqxgui
