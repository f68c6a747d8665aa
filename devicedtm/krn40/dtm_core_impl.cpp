#include "devicedtm/krn40/dtm_core_impl.h"

#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/device_description.h"
#include "devicedtm/krn40/page_dispatch.h"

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

bool CDTMCoreImpl::RunReadPage(BlockAccess& access, const UIRequest& request, PageReply& reply) {
  return krn40::RunReadPage(PageCall{access, request, u""}, reply);
}

bool CDTMCoreImpl::RunWritePage(BlockAccess& access, const UIRequest& request, const std::u16string& tag) {
  PageReply unused;
  return krn40::RunWritePage(PageCall{access, request, tag}, unused);
}

}  // namespace krn40
