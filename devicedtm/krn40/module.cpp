// The KRN40DTM library: one class, DTMCore, a device DTM.
#include "com/module.h"

#include "devicedtm/krn40/device_description.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  static const std::vector<com::ModuleClass> classes = {
      DtmModuleClass<krn40::CDTMCoreImpl>(MakeDtmClassEntry(krn40::kClassId, u"KRN40DTM", true))};
  return classes;
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
