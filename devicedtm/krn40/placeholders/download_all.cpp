// Stands in while the whole-set download is not built: the frame learns that the download failed.
#include "devicedtm/krn40/dtm_core_impl.h"

namespace krn40 {

void CDTMCoreImpl::DownloadAll(const std::u16string& invokeId) {
  SignalDownloadFinished(invokeId, false);
}

}  // namespace krn40
