// The QuillonDTMGUI library: the control "QuillonDTMGUI.ATLQuillon.1".
#include "com/module.h"

#include "interfaceui/quillon/atl_quillon.h"

namespace {
const std::vector<com::ModuleClass>& Classes() {
  static const std::vector<com::ModuleClass> classes = {quillongui::ModuleClass()};
  return classes;
}
}  // namespace

KRN_DEFINE_MODULE(Classes)
