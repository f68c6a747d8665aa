// The KSM50PDTM library: one class, DTMCore, a device DTM.
#include "com/module.h"

#include "devicedtm/ksm50/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  static const std::vector<com::ModuleClass> classes = {DtmModuleClass<ksm50::CDTMCoreImpl>(MakeDtmClassEntry(
      ksm50::Ksm50Device().dtm.classId, std::u16string(ksm50::Ksm50Device().library), true))};
  return classes;
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
