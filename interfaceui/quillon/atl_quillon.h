// CATLQuillon, the QuillonDTMGUI control, and its edit model: one view, "Configuration", under the
// root entry "Quillon OffLine".
#pragma once

#include "com/module.h"
#include "interfaceui/common/interface_control.h"
#include "interfaceui/common/interface_edit_model.h"

namespace quillongui {

// Shared by the control and its registration: a host finds the control by this id, so changing it
// would break documents and registrations that already hold it.
inline constexpr com::GUID kClassId = com::MakeGuid("A585E81F-4D20-47E3-A7B0-78DF77D395A5");
inline constexpr char16_t kProgId[] = u"QuillonDTMGUI.ATLQuillon.1";
inline constexpr char16_t kVersionIndependentProgId[] = u"QuillonDTMGUI.ATLQuillon";
// Number of the view, separate from the dialog resource id kBluetoothNameDialog (201).
inline constexpr long kBluetoothNameViewId = 1;

class IATLQuillon : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("7C41E2A9-5B38-4F0D-9E26-A8D3B1F4C057");
};

class CEditModel : public interfaceui::CInterfaceEditModel {
 public:
  CEditModel();

 protected:
  void CreateViews(ui::Widget& parent) override;
};

class CATLQuillon : public interfaceui::CInterfaceControl<IATLQuillon, CEditModel> {
 public:
  // The base receives the ProgID without the ".1" suffix.
  CATLQuillon() : CInterfaceControl(kVersionIndependentProgId) {}
};

// Copied once into the static class list of module.cpp.
com::ModuleClass ModuleClass();

}  // namespace quillongui
