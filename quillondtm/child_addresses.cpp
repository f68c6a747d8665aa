#include "quillondtm/child_addresses.h"

#include "com/text.h"
#include "dtmbase/channel/dtm_proxy.h"

namespace quillon {

CChildAddresses::CChildAddresses(IContainerServices& owner, const std::vector<std::u16string>& children)
    : owner_(owner) {
  for (const std::u16string& child : children) {
    if (held_.contains(child)) continue;
    try {
      CDTMProxy proxy(owner_);
      proxy.LoadDTM(child);
      CMasterSlaveBusInfo busInformation;
      proxy.GetBusInformation(busInformation);
      held_[child] = busInformation.GetBusAddress();
    } catch (...) {
      // Released by the frame without a word, or without an address yet: it holds none.
    }
  }
}

std::u16string CChildAddresses::Refusal(const std::u16string& child, std::uint8_t address) const {
  const std::u16string named = u"Bus address " + com::FormatDecimal(address);
  if (address > kHighestStationAddress)
    return named + u" is no station address (0 to " + com::FormatDecimal(kHighestStationAddress) + u").";
  for (const auto& [holder, held] : held_)
    if (holder != child && held == address) return named + u" is held by " + HolderName(holder) + u".";
  return {};
}

std::u16string CChildAddresses::HolderName(const std::u16string& holder) const {
  std::u16string tag;
  try {
    CDTMProxy proxy(owner_);
    proxy.LoadDTM(holder);
    tag = proxy.GetTag();
  } catch (...) {
    // Named by its system tag alone.
  }
  return u"the DTM '" + holder + u"'" + (tag.empty() ? std::u16string() : u" (tag '" + tag + u"')");
}

}  // namespace quillon
