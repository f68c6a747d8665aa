#include <chrono>
#include <thread>

#include "dtmbase/exception_guard.h"
#include "dtmbase/logger.h"
#include "dtmbase/notification.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/scan/scan_identification.h"
#include "quillondtm/jobs/comm_jobs.h"
#include "quillondtm/jobs/live_list.h"
#include "timing/clock.h"
#include "xml/dom.h"

namespace quillon {

namespace {

// The scan's own link: a name no connection reference (a GUID) can take.
constexpr char16_t kScanLink[] = u"scan";

// The scanMode attribute of the request, wherever the request carries it; "" when it has none.
std::u16string ScanMode(const std::u16string& request) {
  xml::Document document;
  if (!document.LoadXml(request)) return {};
  std::vector<xml::Node> pending{document.DocumentElement()};
  while (!pending.empty()) {
    const xml::Node element = pending.back();
    pending.pop_back();
    for (const auto& [name, value] : element.Attributes()) {
      const auto colon = name.find(u':');
      if ((colon == std::u16string::npos ? name : name.substr(colon + 1)) == u"scanMode") return value;
    }
    for (const xml::Node& child : element.ChildElements()) pending.push_back(child);
  }
  return {};
}

}  // namespace

void CCommJobScan::Initialize(const std::u16string& invokeId, const std::u16string& document) {
  InitializeBase(invokeId, document, true);
}

void CCommJobScan::DoExecute() {
  std::vector<LiveListEntry> entries;
  if (driver_) {
    // The scan uses links of its own and releases them: the connections' links are not touched.
    driver_->Connect(kScanLink, u"00");
    std::u16string list;
    const bool listed = driver_->LiveList(u"01", list);
    driver_->Disconnect(kScanLink);
    if (!listed) {
      // An unreachable interface is not an empty bus.
      ThrowCommunicationError(CommunicationErrorAnswer(fdt::dpv1::kNoConnection), KRN_HERE);
    }
    entries = ParseLiveList(list);
    for (std::size_t j = 0; j < entries.size(); ++j) {
      if (IsCancelled()) break;
      progress_.SignalProgress(u"Scanning ...", static_cast<short>((j + 1) * 100 / entries.size()), true);
      timing::SleepFor(std::chrono::milliseconds(5));
    }
    progress_.SignalProgress(u"Scan canceled", 100, false);
  }

  const std::u16string mode = ScanMode(GetRequest());
  if (mode != u"allAddresses" && mode != u"openGUI") {
    FinishJob({});
    return;
  }
  std::vector<fdt::scan::ScanIdentification> identifications;
  for (const LiveListEntry& entry : entries) {
    fdt::scan::ScanIdentification identification;
    identification.slaveAddress = LiveListAddress(entry.address);
    identification.identNumber = entry.identNumber;
    identifications.push_back(std::move(identification));
  }
  FinishJob(fdt::scan::BuildScanIdentifications(identifications));
}

}  // namespace quillon
