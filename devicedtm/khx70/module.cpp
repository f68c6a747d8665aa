// The KHX70PPDTM library: one class, DTMCore, a device DTM.
#include "com/module.h"

#include "devicedtm/khx70/device_description.h"
#include "devicedtm/khx70/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  static const std::vector<com::ModuleClass> classes = {
      DtmModuleClass<khx70::CDTMCoreImpl>(MakeDtmClassEntry(khx70::kClassId, khx70::kDeliverable, true))};
  return classes;
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
