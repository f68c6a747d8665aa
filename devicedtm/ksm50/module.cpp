// The KSM50PDTM library: one class, DTMCore, a device DTM, and the list of its pages.
#include "devicedtm/family/device_module.h"
#include "devicedtm/ksm50/dtm_core_impl.h"
#include "dtmbase/closing_threads.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  const ksm::KsmDevice& device = ksm50::Ksm50Device();
  return DeviceModuleClasses<ksm50::CDTMCoreImpl>(device.dtm.classId, device.library);
}

}  // namespace

KRN_DEFINE_DTM_MODULE(Classes)
KRN_DEFINE_PAGE_LIST(ksm50::CDTMCoreImpl)
