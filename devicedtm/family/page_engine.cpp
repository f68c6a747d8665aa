#include "devicedtm/family/page_engine.h"

#include "com/text.h"
#include "devicedtm/family/data_set_values.h"
#include "devicedtm/family/parameter_access.h"
#include "devicedtm/family/request_codes.h"
#include "devicedtm/family/view_data_builder.h"
#include "dtmbase/logger.h"

namespace family::pages {
namespace {

// "<handler>: <access> [<name> ](slot, index) failed", the text of every failed page access in the log.
std::u16string AccessFailure(std::string_view handler, std::u16string_view access, std::u16string_view name,
                             const Address& address) {
  std::u16string text = com::FromUtf8(handler) + u": " + std::u16string(access) + u" ";
  if (!name.empty()) text += std::u16string(name) + u" ";
  return text + AddressText(address.slot, address.index) + u" failed";
}

// The reply tag of read `n` of a page; empty when no element carries it.
std::u16string_view ReadName(const ReadPage& page, std::size_t n) {
  for (const ReplyElement& element : page.reply)
    if (element.read == n) return element.tag;
  return {};
}

}  // namespace

// An unbound utilities object or one without a provider may throw here: that is "not connected".
bool Connected(CProfibusPAUtilities& device) {
  try {
    return device.IsConnected();
  } catch (...) {
    return false;
  }
}

std::u16string ReadOrLog(CProfibusPAUtilities& device, const Address& address, std::size_t bytes,
                         std::string_view handler, const std::u16string& tag, std::u16string_view name) {
  ParameterRead read = ReadParameter(device, static_cast<std::uint8_t>(address.slot),
                                     static_cast<std::uint8_t>(address.index), bytes);
  if (read.value) return std::move(*read.value);
  // The control is answered an empty value and cannot tell a failure from it; the log can.
  LogFailedAccess(tag, AccessFailure(handler, u"reading", name, address), read.reason);
  return {};
}

namespace {

std::u16string AddressText(const Address& address) {
  return family::AddressText(address.slot, address.index);
}

std::u16string AddressList(const std::vector<Address>& addresses) {
  if (addresses.empty()) return u"none";
  std::u16string list;
  for (const Address& address : addresses) list += (list.empty() ? u"" : u", ") + AddressText(address);
  return list;
}

std::size_t KnownLength(std::span<const DataSetVariable> known, const Address& address) {
  for (const DataSetVariable& variable : known)
    if (variable.address && variable.address->slot == address.slot &&
        variable.address->index == address.index)
      return variable.bytes;
  return 0;
}

bool Applies(const WriteCondition& when, Attributes attributes) {
  if (when.attribute == 0) return true;
  return (AttributeText(attributes, when.attribute) == when.equals) == when.equal;
}

}  // namespace

bool WriteOrLog(CProfibusPAUtilities& device, const Address& address, const std::u16string& value,
                std::string_view handler, const std::u16string& tag) {
  // A failed write is not answered to the control (it expects (0, "")), so the log keeps it.
  try {
    device.WriteToDevice(static_cast<std::uint8_t>(address.slot), static_cast<std::uint8_t>(address.index),
                         value);
    return true;
  } catch (...) {
    LogFailedAccess(tag, AccessFailure(handler, u"writing", {}, address), CurrentFailureReason());
  }
  return false;
}

void RunRead(const ReadPage& page, CProfibusPAUtilities& device, Attributes attributes, PageReply& reply,
             const std::u16string& tag, std::span<const DataSetVariable> known) {
  try {
    if (const auto problem = SelectorProblem(page.selector, attributes)) {
      KRN_LOG(LOG_LEVEL_ERROR, tag, com::FromUtf8(page.handler) + u": nothing read", *problem);
      return;
    }
    if (!Connected(device)) return;
    const std::int32_t slot = SelectSlot(page.selector, attributes);
    std::vector<std::u16string> values;
    values.reserve(page.reads.size());
    auto select = page.selects.begin();
    for (std::size_t n = 0; n < page.reads.size(); ++n) {
      // A read whose selection the device refused would return what was selected before: it is not
      // made, and its element goes out empty.
      // A frame that took the channel away (or let the DTM go) meanwhile gets no more of the page.
      if (!Connected(device)) return;
      bool selected = true;
      for (; select != page.selects.end() && select->read == n; ++select)
        selected =
            WriteOrLog(device, Resolve(select->to, slot), select->value, page.handler, tag) && selected;
      const Address address = Resolve(page.reads[n], slot);
      values.push_back(selected ? ReadOrLog(device, address, KnownLength(known, address), page.handler, tag,
                                            ReadName(page, n))
                                : std::u16string());
    }

    CViewDataBuilder builder;
    for (const ReplyElement& element : page.reply)
      builder.AddControlData(element.tag,
                             element.read == kNoRead ? std::u16string() : values.at(element.read), u"", true,
                             false);
    // Take the text before touching the reply, so that code and document change together.
    std::u16string document = builder.GetXML();
    reply.code = static_cast<std::int32_t>(ReadReplyCode(page.code));
    reply.text = std::move(document);
  } catch (...) {
    // The reply stays as the dispatcher preset it.
  }
}

void LogNotConnected(std::string_view handler, const std::u16string& tag) {
  KRN_LOG(LOG_LEVEL_ERROR, tag, com::FromUtf8(handler) + u": nothing written",
          u"The device is not connected");
}

bool CheckWrites(const std::vector<PlannedWrite>& writes, std::string_view handler, const std::u16string& tag,
                 const ParameterBytes& bytes) {
  std::u16string problems;
  for (const PlannedWrite& write : writes) {
    const std::optional<std::size_t> expected = bytes ? bytes(write.to) : std::nullopt;
    if (const auto reason = UnsoundValueReason(write.value, expected))
      problems += (problems.empty() ? u"" : u"; ") + write.source + u" for " + AddressText(write.to) + u": " +
                  *reason;
  }
  if (problems.empty()) return true;
  KRN_LOG(LOG_LEVEL_ERROR, tag, com::FromUtf8(handler) + u": nothing written", problems);
  return false;
}

bool WriteTally::Write(const Address& to, const std::u16string& value) {
  const bool written = WriteOrLog(m_device, to, value, m_handler, m_tag);
  (written ? m_written : m_failed).push_back(to);
  return written;
}

void WriteTally::Report() const {
  // A page written in part leaves the device between two states: the user must know which.
  if (m_failed.empty() || m_written.empty()) return;
  KRN_LOG(LOG_LEVEL_ERROR, m_tag, com::FromUtf8(m_handler) + u": written in part",
          u"written " + AddressList(m_written) + u"; not written " + AddressList(m_failed));
}

std::vector<PlannedWrite> PlanWrites(const WritePage& page, Attributes attributes) {
  const std::int32_t slot = SelectSlot(page.selector, attributes);
  std::vector<PlannedWrite> writes;
  for (const WriteValue& write : page.writes) {
    if (!Applies(write.when, attributes)) continue;
    const std::u16string_view text = AttributeText(attributes, write.attribute);
    if ((page.skipNone || write.skipNone) && text == kNoValueGiven) continue;
    // An attribute beyond the request gives no value, as "None" does.
    const bool given = static_cast<std::size_t>(write.attribute) <= attributes.size();
    writes.push_back({Resolve(write.to, slot), given ? std::u16string(text) : std::u16string(kNoValueGiven),
                      u"Attribute" + com::FormatDecimal(write.attribute)});
  }
  return writes;
}

std::vector<Address> RunWrite(const WritePage& page, CProfibusPAUtilities& device, Attributes attributes,
                              const std::u16string& tag, const ParameterBytes& bytes) {
  std::vector<Address> tried;
  try {
    // A block the request names that the page does not reach is no reason to write another one.
    if (const auto problem = SelectorProblem(page.selector, attributes)) {
      KRN_LOG(LOG_LEVEL_ERROR, tag, com::FromUtf8(page.handler) + u": nothing written", *problem);
      return tried;
    }
    if (!Connected(device)) {
      LogNotConnected(page.handler, tag);
      return tried;
    }
    const std::vector<PlannedWrite> writes = PlanWrites(page, attributes);
    if (!CheckWrites(writes, page.handler, tag, bytes)) return tried;
    WriteTally tally(device, page.handler, tag);
    for (const PlannedWrite& write : writes) {
      if (!Connected(device)) break;  // the channel was taken away meanwhile
      // A failed write may still have reached the device.
      tried.push_back(write.to);
      tally.Write(write.to, write.value);
    }
    tally.Report();
  } catch (...) {
    // Nothing of a write page reaches the dispatcher.
  }
  return tried;
}

}  // namespace family::pages
