// The KSM50PDTM library: one class, DTMCore, a device DTM.
#include "devicedtm/ksm/ksm_module.h"
#include "devicedtm/ksm50/dtm_core_impl.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  return ksm::ModuleClasses<ksm50::CDTMCoreImpl>(ksm50::Ksm50Device());
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
