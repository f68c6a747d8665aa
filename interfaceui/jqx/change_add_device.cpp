#include "com/text.h"
#include "interfaceui/common/item_text.h"
#include "interfaceui/jqx/views.h"

namespace jqxgui {

void CJQXChangeAddDevice::OnButton(int controlId) {
  if (controlId == kChangeAddressButton) OnChangeAddress();
}

void CJQXChangeAddDevice::OnChangeAddress() {
  const int model = Item<ui::ComboBox>(kModelCombo)->CurSel();
  std::u16string high, low;
  if (model >= 0 && model < static_cast<int>(std::size(kDeviceModels)) && *kDeviceModels[model].high) {
    high = kDeviceModels[model].high;
    low = kDeviceModels[model].low;
  } else {
    // RD400, OTHER and no model: the ident number as the user typed it.
    high = ItemText(kIdentHighEdit);
    low = ItemText(kIdentLowEdit);
  }
  if (!services_) return;
  interfaceui::SetItemText(*services_, u"HIIDENTNUMBER", high);
  interfaceui::SetItemText(*services_, u"LOIDENTNUMBER", low);
  interfaceui::SetItemText(*services_, u"CHANGEADDRESS",
                           com::FormatDecimal(Item<ui::ComboBox>(kNewAddressCombo)->CurSel()));
  interfaceui::SetItemText(*services_, u"ACTUALADDRESS",
                           com::FormatDecimal(Item<ui::ComboBox>(kActualAddressCombo)->CurSel()));
}

}  // namespace jqxgui
