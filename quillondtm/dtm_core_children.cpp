// The bus addresses of the DTMs below QuillonDTM's channel: the frame's requests to set them, the
// requests a child makes for itself (and those it makes while the channel writes its address), and
// the children whose addresses count.
#include <optional>
#include <set>
#include <thread>

#include "com/text.h"
#include "dtmbase/channel/conversions.h"
#include "dtmbase/channel/dtm_proxy.h"
#include "dtmbase/channel/topology.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/logger.h"
#include "quillondtm/child_addresses.h"
#include "quillondtm/dtm_core_impl.h"

namespace quillon {

namespace {

constexpr char16_t kNotSet[] = u"Address is not set successfully.";

// Marks the calling thread as the one serving a request while it lives.
class ServingThread {
 public:
  explicit ServingThread(std::atomic<std::thread::id>& serving) : serving_(serving) {
    serving_ = std::this_thread::get_id();
  }
  ~ServingThread() { serving_ = std::thread::id(); }
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

 private:
  std::atomic<std::thread::id>& serving_;
};

}  // namespace

std::optional<std::uint8_t> CDTMCoreImpl::MasterAddress() const {
  const auto master = com::ParseDecimalStrict(ReadSetting(kQuillonAdd), 0, kHighestStationAddress);
  return master ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*master)) : std::nullopt;
}

std::vector<std::u16string> CDTMCoreImpl::KnownChildren() {
  std::set<std::u16string> children(m_addressedChildren.begin(), m_addressedChildren.end());
  if (m_channel)
    for (const std::u16string& child : m_channel->Children()) children.insert(child);
  // Those the frame places below the line, asked now: a line loaded again knows them before the
  // frame announces any, and learning them changes nothing stored.
  if (const auto placed = ChildrenInTopology(*this)) children.insert(placed->begin(), placed->end());
  return {children.begin(), children.end()};
}

void CDTMCoreImpl::ServeNestedRequest(CDtmDeviceList& devices) {
  const std::vector<CDtmDeviceList::Entry>& entries = devices.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CDtmDeviceList::Entry& entry = entries[i];
    const auto first = entry.busAddresses.empty()
                           ? std::nullopt
                           : com::ParseDecimalStrict(entry.busAddresses.front(), 0, kHighestStationAddress);
    if (entry.systemTag == m_writingChild && first && *first == m_writingAddress) continue;
    devices.SetError(i, std::u16string(kNotSet) + u" The channel is setting the bus address of the DTM '" +
                            m_writingChild + u"' at this moment.");
  }
}

void CDTMCoreImpl::OnSetChildrenAddresses(CChannel& /*channel*/, CDtmDeviceList& devices) {
  if (m_addressingThread == std::this_thread::get_id()) {
    ServeNestedRequest(devices);
    return;
  }
  std::lock_guard serial(m_childAddressesLock);
  const ServingThread serving(m_addressingThread);
  const std::vector<CDtmDeviceList::Entry>& entries = devices.Entries();
  // The children of the request count too: a frame need not have told the channel of each.
  std::vector<std::u16string> children = KnownChildren();
  for (const CDtmDeviceList::Entry& entry : entries) children.push_back(entry.systemTag);
  CChildAddresses held(*this, children, MasterAddress());
  // An entry refused only for an address a child holds whose own entry is still to be served is
  // tried again once that child moved: a request may move children along (5 to 6 while 6 goes to 7).
  std::vector<bool> open(entries.size(), true);
  std::vector<std::u16string> refusals(entries.size());  // why none of an entry's addresses went through
  const auto refuse = [&](std::size_t i) {
    open[i] = false;
    if (!refusals[i].empty())
      Log(LOG_LEVEL_ERROR, u"The bus address of '" + entries[i].systemTag + u"' is not set", refusals[i]);
    devices.SetError(i, kNotSet + refusals[i]);
  };
  // Tries the entry's addresses in order: the first that goes through is the child's. False when
  // none does but one may once the child holding it moved.
  const auto serve = [&](std::size_t i) {
    const CDtmDeviceList::Entry& entry = entries[i];
    refusals[i].clear();
    CDTMProxy proxy(*this);
    try {
      proxy.LoadDTM(entry.systemTag);
    } catch (...) {
      // Removed by the frame, or never there: its entry says so, and the others are still served.
      LogCurrentException(SafeTag(this), KRN_HERE);
      refusals[i] = u" There is no DTM '" + entry.systemTag + u"' in the project.";
      refuse(i);
      return false;
    }
    bool waits = false;
    for (const std::u16string& address : entry.busAddresses) {
      try {
        std::u16string holder;
        if (const std::u16string refusal = held.Refusal(entry.systemTag, address, &holder);
            !refusal.empty()) {
          refusals[i] += u" " + refusal;
          for (std::size_t j = 0; j < entries.size(); ++j)
            waits = waits || (j != i && open[j] && entries[j].systemTag == holder);
          continue;
        }
        const std::uint8_t busAddress = CConversions::to_byte(address);
        CMasterSlaveBusInfo busInformation;
        proxy.GetBusInformation(busInformation);
        busInformation.SetBusAddress(busAddress);
        m_writingChild = entry.systemTag;
        m_writingAddress = busAddress;
        proxy.SetBusInformation(busInformation);
        m_writingChild.clear();
        held.Took(entry.systemTag, busAddress);
        m_addressedChildren.insert(entry.systemTag);
        open[i] = false;
        proxy.Release();
        return true;
      } catch (...) {
        m_writingChild.clear();
        LogCurrentException(SafeTag(this), KRN_HERE);
        refusals[i] += u" The DTM '" + entry.systemTag + u"' did not take bus address " + address + u".";
      }
    }
    if (entry.busAddresses.empty()) refusals[i] = u" The entry names no bus address.";
    proxy.Release();
    if (!waits) refuse(i);
    return false;
  };
  try {
    for (bool moved = true; moved;) {
      moved = false;
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (open[i] && serve(i)) moved = true;
    }
  } catch (...) {
    // Whatever ended the request early: every entry it did not serve says so.
    LogCurrentException(SafeTag(this), KRN_HERE);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (open[i]) {
        refusals[i] = u" The request ended before it was served.";
        refuse(i);
      }
    return;
  }
  // Entries that wait on each other (a swap): each keeps its address.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (open[i]) refuse(i);
}

}  // namespace quillon
