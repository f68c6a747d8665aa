// The whole-set download of the KRN40-P: the 120 device variables of the transfer list, written under
// the library's DeviceAccessLock by the course every device DTM shares.
#include "devicedtm/family/whole_set_transfer.h"
#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "devicedtm/krn40/transfer/transfer_table.h"

namespace krn40 {

void CDTMCoreImpl::DownloadAll(const std::u16string& invokeId) {
  std::lock_guard device(DeviceAccessLock());
  DownloadWholeSet(TransferTarget{*this, PAUtilities(), Variables().subspan(1)}, kTransferTable, invokeId);
}

}  // namespace krn40
