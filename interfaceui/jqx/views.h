// The three views of the JQX control: master-interface configuration (view 1), Set DTM Address
// (view 3) and Set Slave Address (view 4).
#pragma once

#include <string>

#include "dtmbase/services.h"
#include "interfaceui/common/services_view.h"
#include "interfaceui/jqx/resources.h"
#include "ui/dtmui/linked_dtm_list.h"

namespace jqxgui {

// Serial port, mode, interface address, slot time and connect time, read at creation and written
// by "Configure".
class CJQXConfigMasterInterface
    : public interfaceui::CServicesView<CJQXConfigMasterInterface, kConfigDialog> {
 public:
  using CServicesView::CServicesView;

 protected:
  void OnServices() override;
  void OnButton(int controlId) override;

 private:
  void OnConfigure();
  // Why the master cannot take the station address: a DTM below the channel holds it (named), or
  // the DTMs there could not be looked up; empty when none holds it.
  std::u16string HeldBelow(const std::u16string& address) const;
  // The text each edit item showed when it was filled from the DTM.
  std::u16string shown_[5];
};

// A slave's new station address, with the ident number of its device model.
class CJQXChangeAddDevice : public interfaceui::CServicesView<CJQXChangeAddDevice, kSlaveAddressDialog> {
 public:
  using CServicesView::CServicesView;

 protected:
  void OnButton(int controlId) override;

 private:
  void OnChangeAddress();
};

// The DTMs linked below the PROFIBUS channel with their bus addresses, one of which gets a new one.
class CJQXChangeAddDTM : public interfaceui::CServicesView<CJQXChangeAddDTM, kDtmAddressDialog> {
 public:
  using CServicesView::CServicesView;

  // The busAddress value of a bus-information text; empty when it does not load.
  static std::u16string ReadBusAddress(const std::u16string& busInformation);
  // The text with its busAddress replaced; unchanged when it does not load.
  static std::u16string WriteBusAddress(const std::u16string& busInformation, const std::u16string& address);

 protected:
  bool OnInitDialog() override;
  void OnServices() override;
  void OnButton(int controlId) override;
  bool OnNotify(int controlId, int code) override;

 private:
  // Finds the channel's linked DTMs and refreshes the list; answers the count, or -1 when the
  // search stopped early.
  long FindLinkedDtms();
  void FillRows(long count);
  void OnRefresh();
  // Refreshes the list and, when the DTMs below the channel were found, fills the rows anew.
  void Refill();
  // Whether the list's entry `row` is still the DTM the row shows (tag, name and address); its bus
  // information is read into `busInformation`.
  enum class Entry { Shown, Unread, Moved };
  Entry ReadEntry(int row, std::u16string* busInformation) const;
  void OnChangeDtmAddress();
  void OnItemChanged();

  ui::ListView* list_ = nullptr;
  com::ComPtr<ILinkedDTMList> linked_;
};

}  // namespace jqxgui
