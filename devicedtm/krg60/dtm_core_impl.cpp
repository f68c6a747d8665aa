#include "devicedtm/krg60/dtm_core_impl.h"

#include "devicedtm/krg60/data_set.h"
#include "devicedtm/krg60/device_access_lock.h"
#include "devicedtm/krg60/device_description.h"

namespace krg60 {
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
    // Also while connected: the online functions come back with the next connect.
    .publishFunctionsOnEveryLanguage = true,
    // The base library raises notification 1 on every change of the DTM state, and the frame asks
    // for the functions again when the communication is set (state 5 to 10) or released (10 to 5).
    .libraryNotification = true,
    .signalFunctionsOnCommunicationChange = true,
};

}  // namespace

CDTMCoreImpl::CDTMCoreImpl() : CDeviceDtmCore(kIdentity) {}

}  // namespace krg60
