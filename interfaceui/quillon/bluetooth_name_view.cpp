#include "interfaceui/quillon/bluetooth_name_view.h"

#include "interfaceui/common/item_text.h"

namespace quillongui {

namespace {
constexpr char16_t kNameItem[] = u"NOMEBLUETOOTH";
}

void CJQXConfigMasterInterface::SetServices(const com::ComPtr<IDTMBaseServices>& services) {
  if (!services) return;
  services_ = services;
  try {
    SetItemText(kNameEdit, interfaceui::VariantText(interfaceui::GetItemValue(*services_, kNameItem)));
  } catch (...) {
    // The edit box keeps what it had.
  }
}

bool CJQXConfigMasterInterface::OnCommand(int notificationCode, int controlId) {
  if (notificationCode != 0) return false;
  if (controlId == kConfigureButton) OnConfigure();
  return true;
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
