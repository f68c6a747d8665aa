// The view pattern of the interface controls: a dialog-template view that keeps the DTM's
// IDTMBaseServices and routes button clicks (commands with notification code 0) to OnButton.
#pragma once

#include "dtmbase/services.h"
#include "ui/dtmui/application_view_base.h"

namespace interfaceui {

template <class T, int IDD>
class CServicesView : public CApplicationViewBase<T, IDD> {
 public:
  using CApplicationViewBase<T, IDD>::CApplicationViewBase;

  // Keeps the services (an empty reference changes nothing), then lets the view fill itself.
  void SetServices(const com::ComPtr<IDTMBaseServices>& services) {
    if (!services) return;
    services_ = services;
    OnServices();
  }

 protected:
  virtual void OnServices() {}
  virtual void OnButton(int controlId) = 0;
  bool OnCommand(int notificationCode, int controlId) override {
    if (notificationCode != 0) return false;
    OnButton(controlId);
    return true;
  }
  com::ComPtr<IDTMBaseServices> services_;
};

}  // namespace interfaceui
