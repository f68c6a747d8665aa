/*
 * Joins the KHX70-PP's fixed texts, its class identifiers and the functions that supply its pages,
 * data set and transfer rows into one constant record, from which the shared device core is
 * constructed.
 */
#include "devicedtm/khx70/dtm_core_impl.h"

#include "devicedtm/khx70/data_set.h"
#include "devicedtm/khx70/device_access_lock.h"
#include "devicedtm/khx70/device_description.h"
#include "devicedtm/khx70/pages/read_pages.h"
#include "devicedtm/khx70/transfer/transfer_rows.h"

namespace khx70 {
namespace {

// DataSetTable, DevicePages and TransferRows are stored as functions, not called here, so static
// initialisation does not build their tables.
const DeviceDtmIdentity kIdentity{
    .model = u"KHX70-PP",
    .dtmName = u"KHX70-PP DTM",
    .dtmVersion = u"1.05",
    .dtmDate = u"2024-05-17",
    .deviceDate = u"2016-11-26",
    .classId = kClassId,
    .controlProgId = u"PrjKHX70PPDTM.UserCntrl",
    .informationTemplate = InformationTemplate,
    .dataSet = DataSetTable,
    .accessLock = DeviceAccessLock,
    .readRequestValues = kReadRequestValues,
    .writeRequestValues = kWriteRequestValues,
    .offlineSaveValues = kDeviceVariableCount,
    .pages = pages::DevicePages,
    .transferRows = TransferRows,
};

}  // namespace

CDTMCoreImpl::CDTMCoreImpl() : CDeviceDtmCore(kIdentity) {}

}  // namespace khx70
