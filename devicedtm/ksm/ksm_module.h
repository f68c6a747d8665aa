// The class table of a KSM DTM library: one class, DTMCore, a device DTM registered under the
// device's library name ("<library>.DTMCore.1") and class id.
#pragma once

#include <string>
#include <vector>

#include "com/module.h"
#include "devicedtm/ksm/ksm_device.h"
#include "dtmbase/dtm_core.h"

namespace ksm {

template <class CoreImpl>
const std::vector<com::ModuleClass>& ModuleClasses(const KsmDevice& device) {
  static const std::vector<com::ModuleClass> classes = {
      DtmModuleClass<CoreImpl>(MakeDtmClassEntry(device.dtm.classId, std::u16string(device.library), true))};
  return classes;
}

}  // namespace ksm
