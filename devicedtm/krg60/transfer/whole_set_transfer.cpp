// The KRG60 whole-set upload and download: the transfer list run by the family's transfer course
// on the core's own connection, under the library's DeviceAccessLock.
#include "devicedtm/krg60/device_access_lock.h"
#include "devicedtm/krg60/dtm_core_impl.h"
#include "devicedtm/krg60/transfer/transfer_rows.h"

namespace krg60 {

namespace {
// Data-set row 0 is PVTypeTRD; transfer row k is data-set row k + 1.
krn40::TransferTarget Target(CDTMCoreImpl& core) {
  return {core, core.PAUtilities(), core.Variables().subspan(1)};
}
}  // namespace

void CDTMCoreImpl::UploadAll(const std::u16string& invokeId) {
  std::lock_guard device(DeviceAccessLock());
  krn40::UploadWholeSet(Target(*this), TransferRows(), invokeId);
}

void CDTMCoreImpl::DownloadAll(const std::u16string& invokeId) {
  std::lock_guard device(DeviceAccessLock());
  krn40::DownloadWholeSet(Target(*this), TransferRows(), invokeId);
}

}  // namespace krg60
