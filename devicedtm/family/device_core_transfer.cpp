// The whole-set upload and download of a device whose identity gives its transfer rows: the family's
// transfer course on the core's own connection, under the library's access lock.
#include "devicedtm/family/device_core.h"

namespace {

// Data-set row 0 is PVTypeTRD; transfer row k is data-set row k + 1.
family::TransferTarget Target(CDeviceDtmCore& core) {
  return {core, core.PAUtilities(), core.Variables().subspan(1)};
}

}  // namespace

void CDeviceDtmCore::UploadAll(const std::u16string& invokeId) {
  std::lock_guard device(m_identity.accessLock());
  family::UploadWholeSet(Target(*this), m_identity.transferRows(), invokeId);
}

void CDeviceDtmCore::DownloadAll(const std::u16string& invokeId) {
  std::lock_guard device(m_identity.accessLock());
  family::DownloadWholeSet(Target(*this), m_identity.transferRows(), invokeId);
}
