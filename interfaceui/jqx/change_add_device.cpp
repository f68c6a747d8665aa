/*
 * Checks the choices made in the slave address dialog and hands them to the DTM as four named
 * items. The ident number comes from the device model table or from two typed boxes, the addresses
 * from two lists. Every check comes before the first write, so a refused choice sets no item.
 */
#include "com/text.h"
#include "interfaceui/common/item_text.h"
#include "interfaceui/jqx/station_address.h"
#include "interfaceui/jqx/views.h"

namespace jqxgui {

namespace {
// Two hex digits, upper case; empty when the text is anything else.
std::u16string IdentByte(const std::u16string& typed) {
  // "0c" gives "0C"; "C" and "0G" give an empty text.
  std::u16string text = com::Trim(typed);
  if (text.size() != 2 || com::HexDigitValue(text[0]) < 0 || com::HexDigitValue(text[1]) < 0) return {};
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}
}  // namespace

void CJQXChangeAddDevice::OnButton(int controlId) {
  if (controlId == kChangeAddressButton) OnChangeAddress();
}

void CJQXChangeAddDevice::OnChangeAddress() {
  const auto refuse = [this](const std::u16string& text) {
    Env().messageBoxes.Show(text, u"Set Slave Address", ui::MB_OK | ui::MB_ICONWARNING);
  };
  const int model = Item<ui::ComboBox>(kModelCombo)->CurSel();
  std::u16string high, low;
  // The list position is the index into kDeviceModels, so both must keep the same order. A row
  // with an empty high byte takes the typed ident number instead.
  if (model >= 0 && model < static_cast<int>(std::size(kDeviceModels)) && *kDeviceModels[model].high) {
    high = kDeviceModels[model].high;
    low = kDeviceModels[model].low;
  } else {
    // RD400, OTHER and no model: the ident number as the user typed it, one byte in each box.
    high = IdentByte(ItemText(kIdentHighEdit));
    low = IdentByte(ItemText(kIdentLowEdit));
    if (high.empty() || low.empty())
      return refuse(u"The ident number needs two hex digits in each box (for example 0C and 63).");
  }
  const int actual = Item<ui::ComboBox>(kActualAddressCombo)->CurSel();
  // The list position is itself the address, so entry 0 must stand for address 0.
  const int wanted = Item<ui::ComboBox>(kNewAddressCombo)->CurSel();
  if (actual < 0 || wanted < 0) return refuse(u"Choose the actual and the new address.");
  // Only the new address has this upper limit; the actual one may be 126.
  if (wanted > kHighestStationAddress)
    return refuse(
        u"The new address must be 0 to 125: 126 is the address a device has until it is given one.");
  if (actual == wanted) return refuse(u"The new address is the actual address.");
  if (!services_) return;
  interfaceui::SetItemText(*services_, u"HIIDENTNUMBER", high);
  interfaceui::SetItemText(*services_, u"LOIDENTNUMBER", low);
  interfaceui::SetItemText(*services_, u"CHANGEADDRESS", com::FormatDecimal(wanted));
  interfaceui::SetItemText(*services_, u"ACTUALADDRESS", com::FormatDecimal(actual));
}

}  // namespace jqxgui
