// The KRG60PDTM library: one class, DTMCore, a device DTM, and the list of its pages.
#include "devicedtm/family/device_module.h"
#include "devicedtm/krg60/device_description.h"
#include "devicedtm/krg60/dtm_core_impl.h"
#include "dtmbase/closing_threads.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  return DeviceModuleClasses<krg60::CDTMCoreImpl>(krg60::kClassId, krg60::kDeliverable);
}

}  // namespace

KRN_DEFINE_DTM_MODULE(Classes)
KRN_DEFINE_PAGE_LIST(krg60::CDTMCoreImpl)
