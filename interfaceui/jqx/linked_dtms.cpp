/*
 * Looks up the DTMs below the PROFIBUS channel and tells who holds a station address.
 * FindLinkedDtms comes first, as it refreshes the DTM's list; LinkedDtmName and LinkedDtmHolding
 * then question that list by index. Addresses are compared as numbers, so "07" and "7" are one
 * station.
 */
#include "interfaceui/jqx/linked_dtms.h"

#include "com/text.h"
#include "fdt/channel.h"
#include "interfaceui/common/item_text.h"
#include "interfaceui/jqx/station_address.h"
#include "interfaceui/jqx/views.h"

namespace jqxgui {

namespace {
constexpr char16_t kChannelName[] = u"Profibus Channel";
}  // namespace

std::optional<int> StationAddress(const std::u16string& text) {
  const auto value = com::ParseDecimalStrict(com::Trim(text), 0, kHighestStationAddress);
  return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

LinkedDtms FindLinkedDtms(const com::ComPtr<IDTMBaseServices>& services) {
  LinkedDtms found;
  if (!services) return found;
  const auto channels = services.As<fdt::IDtmChannel>();
  if (!channels) return found;
  std::vector<com::ComPtr<fdt::IFdtChannel>> collection;
  if (FAILED(channels->GetChannels(&collection))) return found;
  com::ComPtr<fdt::IFdtChannel> channel;
  // The loop has no break: when several channels carry the path, the last one is taken.
  for (const auto& c : collection) {
    std::u16string path;
    if (c && SUCCEEDED(c->GetChannelPath(&path)) && path == kChannelName) channel = c;
  }
  if (!channel) return found;
  std::u16string path;
  channel->GetChannelPath(&path);
  found.list = services.As<ILinkedDTMList>();
  if (!found.list) return found;
  found.list->Refresh(path, kProfibusDpV1ProtocolId);
  long count = 0;
  found.list->GetCount(&count);
  // -1 is kept for a search that stopped early, so a negative count becomes 0.
  found.count = count < 0 ? 0 : count;
  return found;
}

// Index 0 with neither tag nor name is called "DTM 1".
std::u16string LinkedDtmName(ILinkedDTMList& list, long index) {
  std::u16string tag, name;
  list.GetTag(index, &tag);
  if (!tag.empty()) return tag;
  list.GetName(index, &name);
  return name.empty() ? u"DTM " + com::FormatDecimal(index + 1) : name;
}

// The loop goes on past an unread DTM: with entry 0 unreadable and entry 2 at the address, 2 is
// answered, not 0.
AddressHolder LinkedDtmHolding(ILinkedDTMList& list, int address, long except) {
  AddressHolder unread;
  long count = 0;
  list.GetCount(&count);
  for (long i = 0; i < count; ++i) {
    if (i == except) continue;
    std::u16string busInformation;
    if (FAILED(list.GetBusInformation(i, &busInformation))) {
      if (!unread.unread) unread = {i, true};
      continue;
    }
    if (StationAddress(CJQXChangeAddDTM::ReadBusAddress(busInformation)) == address) return {i, false};
  }
  return unread;
}

bool ReadMasterAddress(IDTMBaseServices& services, std::optional<int>* address) {
  com::Variant value;
  if (FAILED(services.GetItem(u"JQXADDRESS", &value))) return false;
  *address = StationAddress(interfaceui::VariantText(value));
  return true;
}

}  // namespace jqxgui
