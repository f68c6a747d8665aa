// The Quillon control's one view: the Bluetooth name of the interface (the DTM's NOMEBLUETOOTH) in
// an edit box, sent back by "Configure".
#pragma once

#include <string>

#include "dtmbase/services.h"
#include "interfaceui/quillon/resources.h"
#include "ui/dtmui/application_view_base.h"

namespace quillongui {

class CJQXConfigMasterInterface
    : public CApplicationViewBase<CJQXConfigMasterInterface, kBluetoothNameDialog> {
 public:
  using CApplicationViewBase::CApplicationViewBase;

  // Keeps the services and shows the DTM's name; a null pointer does nothing.
  void SetServices(const com::ComPtr<IDTMBaseServices>& services);
  const std::u16string& LastEnteredName() const { return lastName_; }

 protected:
  bool OnCommand(int notificationCode, int controlId) override;

 private:
  void OnConfigure();
  com::ComPtr<IDTMBaseServices> services_;
  std::u16string lastName_;
};

}  // namespace quillongui
