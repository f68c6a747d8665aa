// The whole-set upload and download of the KHX70-PP: the 26 device variables of the transfer list,
// moved under the library's DeviceAccessLock by the course every device DTM shares.
#include "devicedtm/khx70/device_access_lock.h"
#include "devicedtm/khx70/dtm_core_impl.h"
#include "devicedtm/khx70/transfer/transfer_table.h"

namespace khx70 {

void CDTMCoreImpl::UploadAll(const std::u16string& invokeId) {
  std::lock_guard device(DeviceAccessLock());
  krn40::UploadWholeSet({*this, PAUtilities(), Variables().subspan(1)}, kTransferTable, invokeId);
}

void CDTMCoreImpl::DownloadAll(const std::u16string& invokeId) {
  std::lock_guard device(DeviceAccessLock());
  krn40::DownloadWholeSet({*this, PAUtilities(), Variables().subspan(1)}, kTransferTable, invokeId);
}

}  // namespace khx70
