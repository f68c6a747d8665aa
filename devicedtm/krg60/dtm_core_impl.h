// CDTMCoreImpl of KRG60PDTM: the family's device core with the KRG60-P's identity, its 50 read and 37
// write pages and its whole-set transfer through slot 13.
#pragma once

#include "devicedtm/family/device_core.h"

namespace krg60 {

class CDTMCoreImpl : public CDeviceDtmCore {
 public:
  CDTMCoreImpl();
  // The worker runs this core's pages and transfers: it stops before this part goes.
  ~CDTMCoreImpl() override { StopThreads(); }

  // Both hold DeviceAccessLock and run the transfer list (transfer/whole_set_transfer.cpp).
  void UploadAll(const std::u16string& invokeId) override;
  void DownloadAll(const std::u16string& invokeId) override;

 protected:
  // The pages of pages/ (pages/page_set.cpp).
  const krn40::pages::PageSet& Pages() const override;
};

}  // namespace krg60
