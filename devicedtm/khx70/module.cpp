// The KHX70PPDTM library: one class, DTMCore, a device DTM, and the list of its pages.
#include "devicedtm/family/device_module.h"
#include "devicedtm/khx70/device_description.h"
#include "devicedtm/khx70/dtm_core_impl.h"
#include "dtmbase/closing_threads.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  return DeviceModuleClasses<khx70::CDTMCoreImpl>(khx70::kClassId, khx70::kDeliverable);
}

}  // namespace

KRN_DEFINE_DTM_MODULE(Classes)
KRN_DEFINE_PAGE_LIST(khx70::CDTMCoreImpl)
