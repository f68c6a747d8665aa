#include "krn40_instance.h"

#include "com/text.h"
#include "dtmbase/persistence/device_type.h"

namespace krn40::test {

namespace {
const char kModuleAnchor = 0;  // any address inside this program stands for the module
}  // namespace

std::u16string DeviceTypeText(const std::u16string& name) {
  CDeviceType deviceType;
  deviceType.LoadFromXML(
      u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:VersionInformation/>"
      u"</fdt:DtmDeviceType>");
  deviceType.SetVersionInfo(name, u"Korlen", u"1.00", u"2017-04-07");
  return deviceType.WriteToXML();
}

com::ComPtr<Dtm> CreateDtm() {
  void* out = nullptr;
  if (FAILED(Dtm::Create(&kModuleAnchor, fdt::IDtm::kIid, &out)) || !out) return {};
  return com::ComPtr<Dtm>::Attach(static_cast<Dtm*>(static_cast<fdt::IDtm*>(out)));
}

com::ComPtr<Dtm> CreateNewDtm(fdt::IFdtContainer* frame, const std::u16string& systemTag) {
  com::ComPtr<Dtm> dtm = CreateDtm();
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (!dtm || dtm->InitNew() != S_OK || dtm->Environment(systemTag, frame, &ok) != S_OK || !ok) return {};
  if (dtm->InitNew(DeviceTypeText(), &ok) != S_OK || !ok || dtm->Config(u"", &ok) != S_OK || !ok) return {};
  return dtm;
}

std::u16string RequestDocument(const std::vector<std::u16string>& values, std::size_t count) {
  std::u16string attributes;
  for (std::size_t k = 1; k <= count; ++k)
    attributes += u" Attribute" + com::FormatDecimal(static_cast<std::int64_t>(k)) + u"='" +
                  (k <= values.size() ? values[k - 1] : u"None") + u"'";
  return u"<ViewData><ControlData" + attributes + u" /></ViewData>";
}

}  // namespace krn40::test
