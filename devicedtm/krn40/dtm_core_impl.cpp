#include "devicedtm/krn40/dtm_core_impl.h"

#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/device_description.h"
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40 {
namespace {

const DeviceDtmIdentity kIdentity{
    .model = kModelString,
    .dtmName = kDtmName,
    .vendor = kVendor,
    .dtmVersion = kDtmVersion,
    .dtmDate = kDtmDate,
    .deviceVersion = kDeviceTypeVersion,
    .deviceDate = kDeviceTypeDate,
    .classId = kClassId,
    .controlProgId = kControlProgId,
    .informationTemplate = InformationTemplate,
    .dataSet = DataSetTable,
    .accessLock = DeviceAccessLock,
    .readRequestValues = kRequestValues,
    .writeRequestValues = kRequestValues,
    .offlineSaveValues = kOfflineSaveValues,
    .publishFunctionsOnEveryLanguage = false,
};

}  // namespace

CDTMCoreImpl::CDTMCoreImpl() : CDeviceDtmCore(kIdentity) {}

const pages::PageSet& CDTMCoreImpl::Pages() const {
  return pages::DevicePages();
}

}  // namespace krn40
