/*
 * Stores what the control hands to its edit model; releasing drops only the services reference and
 * leaves the rest set.
 */
#include "ui/dtmui/edit_model_base.h"

void CEditModelBase::Initialize(IUIController* controller, com::ComPtr<IDTMBaseServices> services,
                                const std::u16string& invokeId, const std::u16string& progId) {
  m_controller = controller;
  m_services = std::move(services);
  m_invokeId = invokeId;
  m_progId = progId;
}

void CEditModelBase::ReleaseInterfaces() {
  m_services.reset();
}
