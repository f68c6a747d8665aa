// CATLJQX, the JQXDTMGUI control, and its edit model: three views under the root entry
// "KDT20-P OffLine".
#pragma once

#include "com/module.h"
#include "interfaceui/common/interface_control.h"
#include "interfaceui/common/interface_edit_model.h"

namespace jqxgui {

inline constexpr com::GUID kClassId = com::MakeGuid("7E31590F-F57C-4F81-8422-2A42A91D0FD7");
// Must stay equal to the version-independent ProgID plus ".1", which is how ControlModuleClass
// composes the registered one.
inline constexpr char16_t kProgId[] = u"JQXDTMGUI.ATLJQX.1";
inline constexpr char16_t kVersionIndependentProgId[] = u"JQXDTMGUI.ATLJQX";
// These three ids also stand as literal numbers in kViewStatesDocument; an id changed only here
// would have no state in that document.
inline constexpr long kConfigViewId = 1;
inline constexpr long kDtmAddressViewId = 3;
inline constexpr long kSlaveAddressViewId = 4;

// Adds no methods; it gives the control an interface id of its own.
class IATLJQX : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("5D2A8C71-3E94-4B6F-A0C8-19F7E2B64D35");
};

class CEditModel : public interfaceui::CInterfaceEditModel {
 public:
  CEditModel();

 protected:
  void CreateViews(ui::Widget& parent) override;
};

class CATLJQX : public interfaceui::CInterfaceControl<IATLJQX, CEditModel> {
 public:
  CATLJQX() : CInterfaceControl(kVersionIndependentProgId) {}
};

com::ModuleClass ModuleClass();

}  // namespace jqxgui
