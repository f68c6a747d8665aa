// The whole-set upload of the KRN40-P: the 120 device variables of the transfer list, read under the
// library's DeviceAccessLock by the course every device DTM shares.
#include "devicedtm/family/whole_set_transfer.h"
#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "devicedtm/krn40/transfer/transfer_table.h"

namespace krn40 {

void CDTMCoreImpl::UploadAll(const std::u16string& invokeId) {
  std::lock_guard device(DeviceAccessLock());
  UploadWholeSet(TransferTarget{*this, PAUtilities(), Variables().subspan(1)}, kTransferTable, invokeId);
}

}  // namespace krn40
