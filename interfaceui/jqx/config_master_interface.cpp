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
};
constexpr NamedItem kItems[] = {{u"SERIAL_PORT", kSerialPortCombo, true},
                                {u"INTERFACE", kModeCombo, true},
                                {u"JQXADDRESS", kAddressEdit, false},
                                {u"SLOTTIME", kSlotTimeEdit, false},
                                {u"CONNECTTIME", kConnectTimeEdit, false}};
}  // namespace

void CJQXConfigMasterInterface::OnServices() {
  try {
    std::u16string texts[std::size(kItems)];
    for (std::size_t i = 0; i < std::size(kItems); ++i)
      texts[i] = interfaceui::VariantText(interfaceui::GetItemValue(*services_, kItems[i].name));
    // A text that is no whole number ends the filling where it stands.
    for (std::size_t i = 0; i < std::size(kItems); ++i) {
      if (kItems[i].combo)
        Item<ui::ComboBox>(kItems[i].control)->SetCurSel(interfaceui::StrictDecimal(texts[i]));
      else
        SetItemText(kItems[i].control, texts[i]);
    }
  } catch (...) {
  }
}

void CJQXConfigMasterInterface::OnButton(int controlId) {
  if (controlId == kConfigureButton) OnConfigure();
}

void CJQXConfigMasterInterface::OnConfigure() {
  try {
    std::u16string texts[std::size(kItems)];
    for (std::size_t i = 0; i < std::size(kItems); ++i)
      texts[i] = kItems[i].combo ? com::FormatDecimal(Item<ui::ComboBox>(kItems[i].control)->CurSel())
                                 : ItemText(kItems[i].control);
    if (!services_) return;
    for (std::size_t i = 0; i < std::size(kItems); ++i)
      interfaceui::SetItemText(*services_, kItems[i].name, texts[i]);
  } catch (...) {
  }
}

}  // namespace jqxgui
