#include "devicedtm/family/channel_address.h"

#include "com/hresult.h"
#include "com/text.h"
#include "dtmbase/channel/topology.h"
#include "dtmbase/notification.h"
#include "fdt/channel_services.h"
#include "xml/dom.h"

namespace {

// The DTM that asks its channel for a bus address on this thread, the address, and whether the
// channel's write of it arrived within the ask.
struct Asking {
  const IContainerServices* dtm = nullptr;
  std::uint8_t address = 0;
  bool written = false;
};
thread_local Asking tAsking;

// Why the channel refused the DTM `systemTag` the address (its own words); empty when it consented.
std::u16string Request(fdt::IFdtChannelSubTopology& channel, const std::u16string& systemTag,
                       std::uint8_t address) {
  xml::Document list;
  list.LoadXml(u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDeviceList/></FDT>");
  xml::Node device = list.SelectSingleNode(u"//DtmDeviceList").AppendElement(u"DtmDevice");
  device.SetAttribute(u"fdt:systemTag", systemTag);
  device.AppendElement(u"BusAddress").SetAttribute(u"fdt:busAddress", com::FormatDecimal(address));
  std::u16string answer;
  const HRESULT hr = channel.SetChildrenAddresses(list.Xml(), &answer);
  xml::Document reply;
  if (FAILED(hr) || !reply.LoadXml(answer)) return u"The channel gave no answer.";
  const xml::Node entry = reply.SelectSingleNode(u"//DtmDevice");
  if (!entry) return u"The channel gave no answer.";
  if (const auto error = entry.GetAttribute(u"errorDescription"); error && !error->empty()) return *error;
  if (entry.GetAttribute(u"errorInfo").value_or(u"0") == u"1") return u"The channel refused it.";
  return {};
}

}  // namespace

AddressAnswer AskChannelForAddress(IContainerServices& dtm,
                                   const com::ComPtr<fdt::IFdtCommunication>& communication,
                                   std::uint8_t address) {
  if (tAsking.dtm == &dtm && tAsking.address == address) {
    tAsking.written = true;
    return {};
  }
  const auto channel =
      communication ? communication.As<fdt::IFdtChannelSubTopology>() : ParentChannelInTopology(dtm);
  if (!channel) return {};  // under no channel with a say on its children: the address is the DTM's
  const Asking before = tAsking;
  tAsking = {&dtm, address, false};
  std::u16string refusal;
  try {
    refusal = Request(*channel, dtm.GetSystemTag(), address);
  } catch (...) {
    tAsking = before;
    throw;
  }
  const bool written = tAsking.written;
  tAsking = before;
  if (!refusal.empty()) return {AddressAnswer::kRefused, refusal};
  return {written ? AddressAnswer::kSetByChannel : AddressAnswer::kTakeIt, {}};
}
