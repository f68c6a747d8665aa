// The PrjKRG60PDTM library: the control "PrjKRG60PDTM.UserCntrl".
#include "com/module.h"

#include "krg60ui/control/user_cntrl.h"

namespace {
const std::vector<com::ModuleClass>& Classes() {
  static const std::vector<com::ModuleClass> classes = {krg60ui::ModuleClass()};
  return classes;
}
}  // namespace

KRN_DEFINE_MODULE(Classes)
