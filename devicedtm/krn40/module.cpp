// The KRN40DTM library: one class, DTMCore, a device DTM, and the list of its pages.
#include "devicedtm/family/device_module.h"
#include "devicedtm/krn40/device_description.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "dtmbase/closing_threads.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  return DeviceModuleClasses<krn40::CDTMCoreImpl>(krn40::kClassId, u"KRN40DTM");
}

}  // namespace

KRN_DEFINE_DTM_MODULE(Classes)
KRN_DEFINE_PAGE_LIST(krn40::CDTMCoreImpl)
