/*
 * Sets up an edit control with a single view: the model gives the shared base its resources, name
 * and view entry and creates that view, and ModuleClass describes the control's class for the
 * module.
 */
#include "interfaceui/quillon/atl_quillon.h"

#include "interfaceui/quillon/bluetooth_name_view.h"
#include "interfaceui/quillon/resources.h"

namespace quillongui {

CEditModel::CEditModel()
    : CInterfaceEditModel(quillongui::Resources(), u"Quillon OffLine",
                          {{kBluetoothNameViewId, u"Configuration"}}) {}

// The id is the one the constructor lists, which ties this view to the "Configuration" entry.
void CEditModel::CreateViews(ui::Widget& parent) {
  interfaceui::CreateRegisteredView<CJQXConfigMasterInterface>(parent, Resources(), *m_controller,
                                                               kBluetoothNameViewId, m_services);
}

com::ModuleClass ModuleClass() {
  return interfaceui::ControlModuleClass<CATLQuillon>(kClassId, kVersionIndependentProgId,
                                                      u"ATLQuillon Class");
}

}  // namespace quillongui
