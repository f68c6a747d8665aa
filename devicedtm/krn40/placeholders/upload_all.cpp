// Stands in while the whole-set upload is not built: the frame learns that the upload failed.
#include "devicedtm/krn40/dtm_core_impl.h"

namespace krn40 {

void CDTMCoreImpl::UploadAll(const std::u16string& invokeId) {
  SignalUploadFinished(invokeId, false);
}

}  // namespace krn40
