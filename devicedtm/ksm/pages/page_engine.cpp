// The one engine behind every page of both devices: the connection test, one guarded device access
// at a time in the page's order, and for a read page the ViewData reply.
#include "devicedtm/family/view_data_builder.h"
#include "devicedtm/ksm/pages/linearization_download.h"
#include "devicedtm/ksm/pages/page_set.h"

namespace ksm::pages {
namespace {

using krn40::pages::Connected;

std::u16string ReadOrEmpty(CProfibusPAUtilities& device, const Address& address) {
  return krn40::pages::ReadOrEmpty(device, {address.slot, address.index});
}

// The device's refusal adds nothing the control could act on: it reads the page again to learn.
void WriteIgnoringFailure(CProfibusPAUtilities& device, const Address& address, const std::u16string& value) {
  try {
    device.WriteToDevice(address.slot, address.index, value);
  } catch (...) {
  }
}

// The reply is set only once the document is complete, code and text together.
void Answer(std::int32_t code, const std::vector<std::pair<std::u16string, std::u16string>>& rows,
            krn40::PageReply& reply) {
  CViewDataBuilder builder;
  for (const auto& [tag, value] : rows) builder.AddControlData(tag, value, u"", true, false);
  std::u16string document = builder.GetXML();
  reply.code = code * 100;
  reply.text = std::move(document);
}

void RunRead(const ReadPage& page, CProfibusPAUtilities& device, krn40::PageReply& reply) {
  std::vector<std::u16string> values;
  for (const Access& access : page.accesses) {
    if (access.value)
      WriteIgnoringFailure(device, access.address, *access.value);
    else
      values.push_back(ReadOrEmpty(device, access.address));
  }
  std::vector<std::pair<std::u16string, std::u16string>> rows;
  for (const ReadPage::Element& element : page.reply) rows.emplace_back(element.tag, values.at(element.read));
  Answer(page.code, rows, reply);
}

// One parameter, chosen by its display name and block name; a name the device does not know reads
// nothing and answers an empty value.
void RunParamValue(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request,
                   krn40::PageReply& reply) {
  const MonitorEntry* entry = FindMonitorEntry(pages.monitor, request.Value(1), request.Value(2));
  const std::u16string value = entry ? ReadOrEmpty(device, entry->address) : std::u16string();
  Answer(kParamValueCode, {{u"ParamValue", value}}, reply);
}

bool Applies(const WriteCondition& condition, const UIRequest& request) {
  if (condition.when == 0) return true;
  return (request.Value(static_cast<std::size_t>(condition.when)) == condition.text) == condition.equal;
}

}  // namespace

bool RunReadPage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request,
                 krn40::PageReply& reply) {
  const auto page = pages.reads.find(request.m_nCode);
  const bool monitor = request.m_nCode == kParamValueCode;
  if (page == pages.reads.end() && !monitor) return false;
  try {
    if (!Connected(device)) return true;
    if (monitor)
      RunParamValue(pages, device, request, reply);
    else
      RunRead(page->second, device, reply);
  } catch (...) {
    // A reply that cannot be built leaves the reply as the dispatcher preset it.
  }
  return true;
}

bool RunWritePage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request) {
  const auto page = pages.writes.find(request.m_nCode);
  const bool table = request.m_nCode == kLinearizationDownloadCode && pages.linearizationDownload;
  if (page == pages.writes.end() && !table) return false;
  try {
    if (!Connected(device)) return true;
    if (table) {
      DownloadLinearizationTable(device, pages.transducerSlot, request);
      return true;
    }
    for (const WriteStep& step : page->second.steps) {
      if (!Applies(step.condition, request)) continue;
      WriteIgnoringFailure(device, step.address, request.Value(static_cast<std::size_t>(step.attribute)));
    }
  } catch (...) {
    // Nothing of a write page reaches the dispatcher.
  }
  return true;
}

}  // namespace ksm::pages
