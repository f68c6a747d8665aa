/*
 * Supplies what this control adds to the shared edit model: its root label, three navigation
 * entries, the views behind them and the module entry that creates the control. The constructor
 * and CreateViews must use the same id for an entry and its view, since the id is what links them.
 */
#include "interfaceui/jqx/atl_jqx.h"

#include "interfaceui/jqx/resources.h"
#include "interfaceui/jqx/views.h"

namespace jqxgui {

CEditModel::CEditModel()
    : CInterfaceEditModel(jqxgui::Resources(), u"KDT20-P OffLine",
                          {{kConfigViewId, u"Master Configuration"},
                           {kDtmAddressViewId, u"Set DTM Address"},
                           {kSlaveAddressViewId, u"Set Slave Address"}}) {}

void CEditModel::CreateViews(ui::Widget& parent) {
  using interfaceui::CreateRegisteredView;
  // Dereferences m_controller, which has to be set by now.
  CreateRegisteredView<CJQXConfigMasterInterface>(parent, Resources(), *m_controller, kConfigViewId,
                                                  m_services);
  CreateRegisteredView<CJQXChangeAddDTM>(parent, Resources(), *m_controller, kDtmAddressViewId, m_services);
  CreateRegisteredView<CJQXChangeAddDevice>(parent, Resources(), *m_controller, kSlaveAddressViewId,
                                            m_services);
}

com::ModuleClass ModuleClass() {
  return interfaceui::ControlModuleClass<CATLJQX>(kClassId, kVersionIndependentProgId, u"ATLJQX Class");
}

}  // namespace jqxgui
