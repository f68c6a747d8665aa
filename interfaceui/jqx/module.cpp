// The JQXDTMGUI library: the control "JQXDTMGUI.ATLJQX.1".
#include "com/module.h"

#include "interfaceui/jqx/atl_jqx.h"

namespace {
const std::vector<com::ModuleClass>& Classes() {
  static const std::vector<com::ModuleClass> classes = {jqxgui::ModuleClass()};
  return classes;
}
}  // namespace

KRN_DEFINE_MODULE(Classes)
