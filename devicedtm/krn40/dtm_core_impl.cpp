/*
 * Fills in the constants and functions by which the family's device core acts as this device, and
 * hands them to the base class.
 */
#include "devicedtm/krn40/dtm_core_impl.h"

#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/device_description.h"
#include "devicedtm/krn40/pages/read_pages.h"
#include "devicedtm/krn40/transfer/transfer_rows.h"

namespace krn40 {
namespace {

// The tables, the template and the lock are given as functions, not results, so setting up this
// object builds none of them. The initializers must keep the member order of DeviceDtmIdentity.
const DeviceDtmIdentity kIdentity{
    .model = u"KRN40",
    .dtmName = u"KRN40 DTM",
    .dtmVersion = u"1.03",
    .dtmDate = u"2019-12-06",
    .deviceDate = u"2017-04-07",
    .classId = kClassId,
    .controlProgId = u"PrjKRN40PDTM.UserCntrl",
    .informationTemplate = InformationTemplate,
    .dataSet = DataSetTable,
    .accessLock = DeviceAccessLock,
    .readRequestValues = kRequestValues,
    .writeRequestValues = kRequestValues,
    .offlineSaveValues = kOfflineSaveValues,
    // The frame learns of state changes only as it asks.
    .libraryNotification = false,
    .signalFunctionsOnCommunicationChange = false,
    .pages = pages::DevicePages,
    .transferRows = TransferRows,
};

}  // namespace

CDTMCoreImpl::CDTMCoreImpl() : CDeviceDtmCore(kIdentity) {}

}  // namespace krn40
