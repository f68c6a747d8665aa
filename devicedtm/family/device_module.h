// The class table of a device DTM library: one class, DTMCore, a device DTM registered under the
// library's name ("<library>.DTMCore.1") and its class id.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/guid.h"
#include "com/module.h"
#include "dtmbase/dtm_core.h"

template <class CoreImpl>
const std::vector<com::ModuleClass>& DeviceModuleClasses(const com::GUID& classId,
                                                         std::u16string_view library) {
  static const std::vector<com::ModuleClass> classes = {
      DtmModuleClass<CoreImpl>(MakeDtmClassEntry(classId, std::u16string(library), true))};
  return classes;
}
