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

// Exports the page-list entry point (com/module.h) of a device DTM library: a core of the library's
// class, never initialised, writes the list of the pages it runs.
#define KRN_DEFINE_PAGE_LIST(CoreImpl)                                                                   \
  extern "C" __attribute__((visibility("default"))) HRESULT KrnWritePageList(com::PageListWriter* write, \
                                                                             void* context) {            \
    if (!write) return E_POINTER;                                                                        \
    try {                                                                                                \
      const CoreImpl core;                                                                               \
      const std::u16string list = core.PageList();                                                       \
      write(context, list.data(), list.size());                                                          \
      return S_OK;                                                                                       \
    } catch (...) {                                                                                      \
      return E_FAIL;                                                                                     \
    }                                                                                                    \
  }
