// The Quillon control's one view: the Bluetooth name of the interface (the DTM's NOMEBLUETOOTH) in
// an edit box, sent back by "Configure".
#pragma once

#include <string>

#include "dtmbase/services.h"
#include "interfaceui/common/services_view.h"
#include "interfaceui/quillon/resources.h"

namespace quillongui {

class CJQXConfigMasterInterface
    : public interfaceui::CServicesView<CJQXConfigMasterInterface, kBluetoothNameDialog> {
 public:
  using CServicesView::CServicesView;
  const std::u16string& LastEnteredName() const { return lastName_; }

 protected:
  // Shows the DTM's name.
  void OnServices() override;
  void OnButton(int controlId) override;

 private:
  void OnConfigure();
  std::u16string lastName_;
};

}  // namespace quillongui
