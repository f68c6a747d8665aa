#include <cstdint>

#include "com/text.h"
#include "interfaceui/common/item_text.h"
#include "interfaceui/jqx/linked_dtms.h"
#include "interfaceui/jqx/station_address.h"
#include "interfaceui/jqx/views.h"

namespace jqxgui {

namespace {
// What a typed edit must hold to be sent: a whole number of zero or more, or the master's own bus
// address.
enum class Typed { Combo, Count, StationAddress };
// The five items in the order they are read and written, with the control of each.
struct NamedItem {
  const char16_t* name;
  int control;
  Typed typed;
  const char16_t* label;
};
constexpr NamedItem kItems[] = {{u"SERIAL_PORT", kSerialPortCombo, Typed::Combo, u"Serial port"},
                                {u"INTERFACE", kModeCombo, Typed::Combo, u"Interface"},
                                {u"JQXADDRESS", kAddressEdit, Typed::StationAddress, u"JQX address"},
                                {u"SLOTTIME", kSlotTimeEdit, Typed::Count, u"Slot time"},
                                {u"CONNECTTIME", kConnectTimeEdit, Typed::Count, u"Connect time"}};

// The largest time the DTM takes, the largest 32-bit whole number.
constexpr std::int64_t kLargestCount = 2147483647;

// Plain decimal digits, as the address beside it: no sign, no blanks.
bool IsCount(const std::u16string& text) {
  return !text.empty() && text.find_first_not_of(u"0123456789") == std::u16string::npos;
}

// Why a typed text cannot be sent for the item; empty when it can.
std::u16string Refusal(const NamedItem& item, const std::u16string& text) {
  if (item.typed == Typed::StationAddress && !PlainStationAddress(text))
    return u"is no address from 0 to " + com::FormatDecimal(kHighestStationAddress);
  if (item.typed == Typed::Count) {
    if (!IsCount(text)) return u"is no whole number";
    if (!com::ParseDecimalStrict(text, 0, kLargestCount))
      return u"is too large (at most " + com::FormatDecimal(kLargestCount) + u")";
  }
  return {};
}
}  // namespace

void CJQXConfigMasterInterface::OnServices() {
  // Each item is filled on its own: one the DTM cannot give leaves only its own control empty.
  for (std::size_t i = 0; i < std::size(kItems); ++i) {
    try {
      const std::u16string text =
          interfaceui::VariantText(interfaceui::GetItemValue(*services_, kItems[i].name));
      if (kItems[i].typed == Typed::Combo) {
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
    // leave the DTM's value as it is. A changed edit must hold what its item takes; an unchanged one
    // goes back as the DTM gave it.
    std::vector<std::pair<const char16_t*, std::u16string>> sends;
    const NamedItem* address = nullptr;
    const auto refuse = [this](const NamedItem& item, const std::u16string& text, const std::u16string& why) {
      Env().messageBoxes.Show(std::u16string(item.label) + u": \"" + text + u"\" " + why + u".",
                              u"Master Configuration", ui::MB_OK | ui::MB_ICONWARNING);
    };
    for (std::size_t i = 0; i < std::size(kItems); ++i) {
      if (kItems[i].typed == Typed::Combo) {
        const int index = Item<ui::ComboBox>(kItems[i].control)->CurSel();
        if (index >= 0) sends.emplace_back(kItems[i].name, com::FormatDecimal(index));
        continue;
      }
      const std::u16string text = ItemText(kItems[i].control);
      if (text.empty()) continue;
      if (const std::u16string refusal = text == shown_[i] ? std::u16string() : Refusal(kItems[i], text);
          !refusal.empty()) {
        refuse(kItems[i], text, refusal);
        return;
      }
      if (kItems[i].typed == Typed::StationAddress) address = &kItems[i];
      sends.emplace_back(kItems[i].name, text);
    }
    // The address shown at first may have been given to a DTM since: every one sent is looked up,
    // once everything else may go.
    if (address) {
      const std::u16string text = ItemText(address->control);
      if (const std::u16string refusal = HeldBelow(text); !refusal.empty()) {
        refuse(*address, text, refusal);
        return;
      }
    }
    if (!services_) return;
    for (const auto& [name, text] : sends) interfaceui::SetItemText(*services_, name, text);
  } catch (...) {
  }
}

std::u16string CJQXConfigMasterInterface::HeldBelow(const std::u16string& address) const {
  // A text the DTM gave back that names no station takes none from a DTM below.
  const std::optional<int> number = StationAddress(address);
  if (!number || !services_) return {};  // without the DTM nothing is sent
  // Two stations at one address on one line would both stop answering.
  const LinkedDtms linked = FindLinkedDtms(services_);
  if (linked.count < 0) return u"could not be checked against the DTMs below the channel";
  const AddressHolder holder = LinkedDtmHolding(*linked.list, *number);
  if (holder.index < 0) return {};
  const std::u16string name = LinkedDtmName(*linked.list, holder.index);
  return holder.unread ? u"could not be checked: the address of " + name + u" could not be read"
                       : u"is held by " + name;
}

}  // namespace jqxgui
