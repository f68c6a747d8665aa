// The project's communication DTM, the bus scan through its channel, and the device DTM assigned to
// each slave found by its ident number.
#include <condition_variable>
#include <mutex>
#include <optional>

#include "com/errors.h"
#include "com/registry.h"
#include "com/text.h"
#include "fdt/channel.h"
#include "fdt/channel_services.h"
#include "fdt/scan/scan_identification.h"
#include "frame/app/demo/demo_run.h"
#include "frame/host/frame_error.h"

namespace frame {
namespace {

constexpr char16_t kCommunicationDtm[] = u"QuillonDTM.DTMCore.1";
constexpr char16_t kScanInvokeId[] = u"demo-scan";
constexpr char16_t kScanAllAddresses[] =
    u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><ScanRequest scanMode='allAddresses'/></FDT>";

// Where the scan's answer arrives, on the communication DTM's job thread.
class CScanAnswer : public com::Object<fdt::IDtmScanEvents> {
 public:
  // The invoke id is not compared, as one answer object serves one request. A second response
  // would replace the first.
  HRESULT OnScanResponse(const std::u16string&, const std::u16string& response) override {
    std::lock_guard lock(mutex_);
    answer_ = response;
    return S_OK;
  }
  // Returns a copy made under the lock, because the job thread may write while the demo's thread
  // polls. An empty optional means that nothing has arrived yet; an empty text would count as an
  // answer.
  std::optional<std::u16string> Answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::u16string> answer_;
};

com::ComPtr<fdt::IFdtChannelScan> ScanChannel(DtmInstance& master) {
  auto owner = master.dtm.As<fdt::IDtmChannel>();
  std::vector<com::ComPtr<fdt::IFdtChannel>> channels;
  // The tests run in this order so that nothing is used before it is known to exist: the
  // interface, the call, the list, its first entry. Only the first channel is considered, even if
  // the DTM has more.
  if (!owner || FAILED(owner->GetChannels(&channels)) || channels.empty() || !channels.front())
    throw FrameError(master.Label() + " has no channel");
  auto scan = channels.front().As<fdt::IFdtChannelScan>();
  if (!scan) throw FrameError(master.Label() + ": its channel cannot scan");
  return scan;
}

// The ident number as the device types give it (decimal deviceTypeId); nullopt when it is not hex.
std::optional<std::uint16_t> IdentValue(const std::u16string& identNumber) {
  const auto bytes = com::HexToBytes(identNumber);
  // Exactly two bytes are needed. "00FF" gives 0x00 and 0xFF, thus 255, which matches a
  // deviceTypeId of "255"; "FF" is one byte and gives nullopt.
  if (!bytes || bytes->size() != 2) return std::nullopt;
  return static_cast<std::uint16_t>((*bytes)[0] << 8 | (*bytes)[1]);
}

// Compares numbers rather than texts, since the scan gives hex and the catalog decimal. The result
// follows catalog order and is empty for an ident number that cannot be read, so AssignDtms treats
// such a slave like an unknown device.
std::vector<std::u16string> DtmsForIdent(const std::vector<CatalogEntry>& catalog,
                                         const std::u16string& ident) {
  std::vector<std::u16string> dtms;
  const auto value = IdentValue(ident);
  for (const CatalogEntry& entry : catalog)
    for (const DeviceTypeInfo& type : entry.info.deviceTypes)
      if (value && com::ParseDecimalStrict(type.deviceTypeId, 0, 0xFFFF) == *value) {
        dtms.push_back(entry.progId);
        // Leaves the loop over device types, so a DTM that declares the ident number for several
        // types is listed once.
        break;
      }
  return dtms;
}

// The ident number alone cannot tell apart devices that share it: there the user chooses, here from
// the plant list. Otherwise the one DTM that declares it.
std::u16string Choose(const DemoRun& run, std::uint8_t address, const std::vector<std::u16string>& dtms) {
  // The list must not be empty, because the last line takes its front; AssignDtms checks this
  // first. If the plant list has no entry for the address, or names a library that is not among
  // the candidates, the first DTM in catalog order is taken.
  const auto planned = run.plantList.find(address);
  if (dtms.size() > 1 && planned != run.plantList.end())
    for (const std::u16string& dtm : dtms)
      if (LibraryOfProgId(dtm) == planned->second) return dtm;
  return dtms.front();
}

// The scan's answer; an answer that is no scan identification (a communication error) fails the scan.
fdt::scan::ScanResult ReadScanAnswer(const std::u16string& answer) {
  try {
    return fdt::scan::ParseScanIdentifications(answer);
  } catch (const CBaseException& e) {
    // The answer itself goes into the message, so a communication error sent in place of a scan
    // result can be read there.
    throw FrameError("the scan answered no scan identification (" + Narrow(e.GetMessage()) +
                     "): " + Narrow(answer));
  }
}

}  // namespace

void CreateCommunicationDtm(DemoRun& run) {
  if (!com::Registry().FindByProgId(kCommunicationDtm))
    throw FrameError(Narrow(kCommunicationDtm) + " is not registered");
  // The frame owns the instance; this pointer holds until ReleaseFrame clears it. Communication is
  // set here because ScanBus sends its request through this DTM.
  run.master = &run.frame->CreateNew(kCommunicationDtm);
  run.console().Line(run.master->Label() + ": tag '" + Narrow(run.master->entry.tag) + "'");
  run.frame->SetCommunication(*run.master);
  run.console().Line(run.master->Label() + ": communication set, the driver server drives the bus");
}

void ScanBus(DemoRun& run) {
  auto answer = com::ComPtr<CScanAnswer>(new CScanAnswer());
  VARIANT_BOOL accepted = VARIANT_FALSE;
  // Both results count: the call can succeed and still report through accepted that the request
  // was not taken, in which case there is no answer to wait for.
  if (FAILED(
          ScanChannel(*run.master)->ScanRequest(answer.get(), kScanInvokeId, kScanAllAddresses, &accepted)) ||
      accepted == VARIANT_FALSE)
    throw FrameError(run.master->Label() + " refused the scan request");
  // The answer comes on another thread, so the frame is pumped until the optional is filled. A
  // false result means the wait ended without one, and the dereference below relies on this check.
  if (!run.frame->PumpUntil([&] { return answer->Answer().has_value(); }))
    throw FrameError("no scan answer came in time");
  const fdt::scan::ScanResult result = ReadScanAnswer(*answer->Answer());
  for (const fdt::scan::ScanIdentification& found : result.identifications) {
    // Only the address and ident number are known now; AssignDtms fills in the rest.
    run.slaves.push_back({found.slaveAddress, found.identNumber, {}, {}, nullptr});
    run.console().Line("found address " + std::to_string(found.slaveAddress) + ", ident number " +
                       Narrow(found.identNumber));
  }
  if (run.slaves.empty()) throw FrameError("the scan found no slave");
}

void AssignDtms(DemoRun& run) {
  // Entries are changed in place and none are added, so the pointers that Served hands out to
  // later steps stay valid.
  for (FoundSlave& slave : run.slaves) {
    const std::vector<std::u16string> dtms = DtmsForIdent(run.catalog, slave.identNumber);
    const std::string where =
        "address " + std::to_string(slave.address) + " (ident " + Narrow(slave.identNumber) + ")";
    if (dtms.empty()) {
      // The slave stays in the list without an instance, and Served leaves it out of the later
      // steps.
      run.console().Line(where + ": no DTM declares this device; left without a DTM");
      continue;
    }
    slave.progId = Choose(run, slave.address, dtms);
    for (const std::u16string& dtm : dtms)
      if (dtm != slave.progId) slave.otherCandidates.push_back(dtm);
    // Created under the communication DTM as its parent, then given the address at which the scan
    // found the slave. This is what makes two units of one DTM class separate instances.
    slave.instance = &run.frame->CreateNew(slave.progId, run.master);
    run.frame->SetBusAddress(*slave.instance, slave.address);
    std::string others;
    for (const std::u16string& other : slave.otherCandidates)
      others += (others.empty() ? "" : ", ") + Narrow(other);
    run.console().Line(where + ": " + slave.instance->Label() + ", tag '" +
                       Narrow(slave.instance->entry.tag) + "'" +
                       (others.empty() ? "" : " (" + others + " declares it too; the plant list chose)"));
  }
  // One slave without a DTM is accepted, but with none served the later steps would have no device
  // to work on.
  if (run.Served().empty()) throw FrameError("no slave found has a DTM");
}

}  // namespace frame
