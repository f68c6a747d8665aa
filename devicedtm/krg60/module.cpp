// The KRG60PDTM library: one class, DTMCore, a device DTM.
#include "com/module.h"

#include "devicedtm/krg60/device_description.h"
#include "devicedtm/krg60/dtm_core_impl.h"
#include "dtmbase/dtm_core.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  static const std::vector<com::ModuleClass> classes = {
      DtmModuleClass<krg60::CDTMCoreImpl>(MakeDtmClassEntry(krg60::kClassId, krg60::kDeliverable, true))};
  return classes;
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
