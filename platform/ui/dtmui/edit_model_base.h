// The edit-model base: what the base library keeps for a control's edit model (controller, the
// DTM's IDTMBaseServices, the invoke id, the control's ProgID) and the calls it makes on it.
#pragma once

#include <string>

#include "com/object.h"
#include "dtmbase/services.h"
#include "ui/dtmui/ui_controller.h"

class IUIEditModel {
 public:
  virtual ~IUIEditModel() = default;
  virtual void Initialize(IUIController* controller, com::ComPtr<IDTMBaseServices> services,
                          const std::u16string& invokeId, const std::u16string& progId) = 0;
  virtual void CreateUserInterface() = 0;
  virtual bool CanRelease() = 0;
  virtual void ReleaseInterfaces() = 0;
};

class IInternalUpdateUI {
 public:
  virtual ~IInternalUpdateUI() = default;
  virtual void OnUpdateUI(long code, const std::u16string& text) = 0;
};

class CEditModelBase : public IUIEditModel, public IInternalUpdateUI {
 public:
  void Initialize(IUIController* controller, com::ComPtr<IDTMBaseServices> services,
                  const std::u16string& invokeId, const std::u16string& progId) override;
  void CreateUserInterface() override {}
  bool CanRelease() override { return true; }
  void ReleaseInterfaces() override;
  void OnUpdateUI(long, const std::u16string&) override {}

  IUIController* GetController() const { return m_controller; }
  const com::ComPtr<IDTMBaseServices>& GetServices() const { return m_services; }
  const std::u16string& GetInvokeId() const { return m_invokeId; }
  const std::u16string& GetProgId() const { return m_progId; }

 protected:
  IUIController* m_controller = nullptr;
  com::ComPtr<IDTMBaseServices> m_services;
  std::u16string m_invokeId;
  std::u16string m_progId;
};
