// The whole-set upload and download of a device whose identity gives its transfer rows: the family's
// transfer course on the core's own connection, under the library's access lock.
#include "devicedtm/family/device_core.h"

void CDeviceDtmCore::UploadAll(const std::u16string& invokeId, std::uint64_t offlineChangesSeen) {
  std::lock_guard device(m_identity.accessLock());
  family::UploadWholeSet(WholeSetTarget(), m_identity.transferRows(), {invokeId, offlineChangesSeen});
}

void CDeviceDtmCore::DownloadAll(const std::u16string& invokeId) {
  std::lock_guard device(m_identity.accessLock());
  family::DownloadWholeSet(WholeSetTarget(), m_identity.transferRows(), invokeId);
}
