// The KRG60PDTM library: one class, DTMCore, a device DTM.
#include "devicedtm/family/device_module.h"
#include "devicedtm/krg60/device_description.h"
#include "devicedtm/krg60/dtm_core_impl.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  return DeviceModuleClasses<krg60::CDTMCoreImpl>(krg60::kClassId, krg60::kDeliverable);
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
