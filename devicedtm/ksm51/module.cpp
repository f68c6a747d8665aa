// The KSM51PDTM library: one class, DTMCore, a device DTM.
#include "com/module.h"

#include "devicedtm/ksm51/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  static const std::vector<com::ModuleClass> classes = {DtmModuleClass<ksm51::CDTMCoreImpl>(MakeDtmClassEntry(
      ksm51::Ksm51Device().dtm.classId, std::u16string(ksm51::Ksm51Device().library), true))};
  return classes;
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
