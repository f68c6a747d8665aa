// The KSM51PDTM library: one class, DTMCore, a device DTM.
#include "devicedtm/ksm/ksm_module.h"
#include "devicedtm/ksm51/dtm_core_impl.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  return ksm::ModuleClasses<ksm51::CDTMCoreImpl>(ksm51::Ksm51Device());
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
