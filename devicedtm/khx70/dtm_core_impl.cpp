#include "devicedtm/khx70/dtm_core_impl.h"

#include "devicedtm/khx70/data_set.h"
#include "devicedtm/khx70/device_access_lock.h"
#include "devicedtm/khx70/device_description.h"

namespace khx70 {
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
    .readRequestValues = kReadRequestValues,
    .writeRequestValues = kWriteRequestValues,
    .offlineSaveValues = kDeviceVariableCount,
    // Only a new language, or the first setting, publishes the offline functions again.
    .publishFunctionsOnEveryLanguage = false,
    .libraryNotification = true,
    .signalFunctionsOnCommunicationChange = true,
};

}  // namespace

CDTMCoreImpl::CDTMCoreImpl() : CDeviceDtmCore(kIdentity) {}

CDTMCoreImpl::~CDTMCoreImpl() {
  // The worker calls this core's pages and transfers: it ends before this part of the core goes.
  StopThreads();
}

}  // namespace khx70
