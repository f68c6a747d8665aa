/*
 * Ties the family's device core to the KRG60-P: the constructor hands over one constant identity
 * holding the device's texts, its request sizes and the functions that supply its data set, pages,
 * lock and transfer rows.
 */
#include "devicedtm/krg60/dtm_core_impl.h"

#include "devicedtm/krg60/data_set.h"
#include "devicedtm/krg60/device_access_lock.h"
#include "devicedtm/krg60/device_description.h"
#include "devicedtm/krg60/pages/read_pages.h"
#include "devicedtm/krg60/transfer/transfer_rows.h"

namespace krg60 {
namespace {

// Entries such as InformationTemplate and DataSetTable are the functions themselves, not their
// results, so setting up this constant builds none of those tables.
const DeviceDtmIdentity kIdentity{
    .model = u"KRG60-P",
    .dtmName = u"KRG60-P DTM",
    .dtmVersion = u"1.05",
    .dtmDate = u"2025-09-18",
    .deviceDate = u"2020-11-18",
    .classId = kClassId,
    .controlProgId = u"PrjKRG60PDTM.UserCntrl",
    .informationTemplate = InformationTemplate,
    .dataSet = DataSetTable,
    .accessLock = DeviceAccessLock,
    .readRequestValues = kReadRequestValues,
    .writeRequestValues = kWriteRequestValues,
    .offlineSaveValues = kDeviceVariableCount,
    // Also while connected: the online functions come back with the next connect.
    .publishFunctionsOnEveryLanguage = true,
    .pages = pages::DevicePages,
    .transferRows = TransferRows,
};

}  // namespace

CDTMCoreImpl::CDTMCoreImpl() : CDeviceDtmCore(kIdentity) {}

}  // namespace krg60
