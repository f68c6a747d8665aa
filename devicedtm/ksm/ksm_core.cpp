#include "devicedtm/ksm/ksm_core.h"

#include "devicedtm/family/online_state.h"
#include "devicedtm/family/whole_set_transfer.h"

namespace ksm {

CKsmCore::CKsmCore(const KsmDevice& device)
    : CDeviceDtmCore(device.dtm), m_device(device), m_pages(pages::BuildPageSet(device.layout)) {}

CKsmCore::~CKsmCore() {
  // The worker runs this core's pages and transfers: it stops before the page set goes.
  StopThreads();
}

void CKsmCore::UploadAll(const std::u16string& invokeId, std::uint64_t offlineChangesSeen) {
  std::lock_guard device(m_device.dtm.accessLock());
  family::UploadWholeSet(WholeSetTarget(), m_device.transfer, {invokeId, offlineChangesSeen},
                         m_device.uploadOrder);
}

void CKsmCore::DownloadAll(const std::u16string& invokeId) {
  {
    std::lock_guard device(m_device.dtm.accessLock());
    family::DownloadWholeSet(WholeSetTarget(), m_device.transfer, invokeId);
  }
  // Not while the communication is being released: the offline functions stand from its start.
  if (PAUtilities().IsConnected() && GetStateText() == kStateTextConnected) PublishStateFunctions();
}

}  // namespace ksm
