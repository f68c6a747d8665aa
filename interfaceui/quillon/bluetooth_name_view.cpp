#include "interfaceui/quillon/bluetooth_name_view.h"

#include "interfaceui/common/item_text.h"

namespace quillongui {

namespace {
constexpr char16_t kNameItem[] = u"NOMEBLUETOOTH";
}

void CJQXConfigMasterInterface::OnServices() {
  try {
    SetItemText(kNameEdit, interfaceui::VariantText(interfaceui::GetItemValue(*services_, kNameItem)));
  } catch (...) {
    // The edit box keeps what it had.
  }
}

void CJQXConfigMasterInterface::OnButton(int controlId) {
  if (controlId == kConfigureButton) OnConfigure();
}

void CJQXConfigMasterInterface::OnConfigure() {
  try {
    lastName_ = ItemText(kNameEdit);
    if (!services_) return;
    interfaceui::SetItemText(*services_, kNameItem, lastName_);
  } catch (...) {
    // Nothing is shown to the user.
  }
}

}  // namespace quillongui
