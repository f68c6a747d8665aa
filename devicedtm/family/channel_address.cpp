#include "devicedtm/family/channel_address.h"

#include "com/hresult.h"
#include "com/text.h"
#include "fdt/channel_services.h"
#include "xml/dom.h"

std::u16string AskChannelForAddress(fdt::IFdtChannelSubTopology& channel, const std::u16string& systemTag,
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
