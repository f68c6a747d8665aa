// Helpers every KRN40DTM test program may use: the KRN40 device type, an instance made as the class
// factory makes it or set up as a frame sets up a new device, request documents and waiting.
#pragma once

#include <string>
#include <vector>

#include "com/object.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"
#include "fdt/frame.h"
#include "support/device_dtm_helpers.h"

namespace krn40::test {

using Dtm = CDTMCore<CDTMCoreImpl>;

using krn::test::WaitUntil;

// The device type text the frame passes to InitNew for a device named `name`.
inline std::u16string DeviceTypeText(const std::u16string& name = u"KRN40") {
  return krn::test::DeviceTypeText(name, u"2017-04-07");
}
// A KRN40DTM object as the class factory makes it; null when creation failed.
com::ComPtr<Dtm> CreateDtm();
// A new device instance as a frame sets it up: IPersistStreamInit InitNew, Environment, IDtm InitNew
// with the KRN40 device type, Config. Null when a step failed.
com::ComPtr<Dtm> CreateNewDtm(fdt::IFdtContainer* frame, const std::u16string& systemTag = u"KRN40_1");
// A request document whose Attribute1..AttributeN hold `values` (missing ones "None").
inline std::u16string RequestDocument(const std::vector<std::u16string>& values = {},
                                      std::size_t count = 20) {
  return krn::test::RequestDocument(values, count);
}

}  // namespace krn40::test
