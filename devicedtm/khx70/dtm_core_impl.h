// CDTMCoreImpl of KHX70PPDTM: the family's device core with the KHX70-PP's identity, its read pages
// 1-37 and write commands 1-32, and its whole-set transfer of the 26 variables.
#pragma once

#include "devicedtm/family/device_core.h"

namespace khx70 {

class CDTMCoreImpl : public CDeviceDtmCore {
 public:
  CDTMCoreImpl();
  ~CDTMCoreImpl() override;

  // Both hold DeviceAccessLock and run the transfer list (transfer/whole_set.cpp).
  void UploadAll(const std::u16string& invokeId) override;
  void DownloadAll(const std::u16string& invokeId) override;

 protected:
  // The pages of pages/ (pages/page_set.cpp).
  const krn40::pages::PageSet& Pages() const override;
};

}  // namespace khx70
