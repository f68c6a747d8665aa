// The KSM51PDTM library: one class, DTMCore, a device DTM, and the list of its pages.
#include "devicedtm/family/device_module.h"
#include "devicedtm/ksm51/dtm_core_impl.h"
#include "dtmbase/closing_threads.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  const ksm::KsmDevice& device = ksm51::Ksm51Device();
  return DeviceModuleClasses<ksm51::CDTMCoreImpl>(device.dtm.classId, device.library);
}

}  // namespace

KRN_DEFINE_DTM_MODULE(Classes)
KRN_DEFINE_PAGE_LIST(ksm51::CDTMCoreImpl)
