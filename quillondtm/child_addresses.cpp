/*
 * Takes a snapshot of the children's bus addresses through the frame, then checks typed addresses
 * against it. The constructor fills the map once, and later changes enter only through Took, so a
 * caller that assigns an address must report it before the next check. Refusal tests the form of
 * the text, then the range, the master's address and the other children.
 */
#include "quillondtm/child_addresses.h"

#include <algorithm>

#include "com/text.h"
#include "dtmbase/channel/dtm_proxy.h"

namespace quillon {

CChildAddresses::CChildAddresses(IContainerServices& owner, const std::vector<std::u16string>& children,
                                 std::optional<std::uint8_t> masterAddress)
    : owner_(owner), masterAddress_(masterAddress) {
  for (const std::u16string& child : children) {
    if (held_.contains(child)) continue;
    try {
      CDTMProxy proxy(owner_);
      proxy.LoadDTM(child);
      CMasterSlaveBusInfo busInformation;
      proxy.GetBusInformation(busInformation);
      // The right side is evaluated first, so a raise here leaves no entry with address 0 behind.
      held_[child] = busInformation.GetBusAddress();
    } catch (...) {
      // Released by the frame without a word, or without an address yet: it holds none.
    }
  }
}

std::u16string CChildAddresses::Refusal(const std::u16string& child, const std::u16string& text,
                                        std::u16string* holding) const {
  const std::u16string range =
      u" is no station address (0 to " + com::FormatDecimal(kHighestStationAddress) + u").";
  if (text.empty() || text.find_first_not_of(u"0123456789") != std::u16string::npos)
    return u"Bus address " + com::Quoted(text) + range;
  // Named without its leading zeros, however many digits it has ("300", "99999999999").
  const std::u16string number = text.substr(std::min(text.find_first_not_of(u'0'), text.size() - 1));
  const std::u16string named = u"Bus address " + number;
  // The length test comes first, so a very long number is refused without being parsed. "007"
  // arrives here as "7" and passes.
  if (number.size() > 3 || com::ParseDecimalStrict(number, 0, 999).value_or(0) > kHighestStationAddress)
    return named + range;
  const auto address = static_cast<std::uint8_t>(*com::ParseDecimalStrict(number, 0, kHighestStationAddress));
  // Without a master address this comparison is false for every number.
  if (address == masterAddress_) return named + u" is the master's own (QuillonAdd).";
  for (const auto& [holder, held] : held_) {
    // The child's own entry is skipped, so it may keep the address it has.
    if (holder == child || held != address) continue;
    if (holding) *holding = holder;
    return named + u" is held by " + HolderName(holder) + u".";
  }
  return {};
}

// Loads the holder anew, so its tag is read only when a conflict is reported.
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
