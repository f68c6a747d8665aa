// CDTMCoreImpl of KRN40DTM: the family's device core with the KRN40-P's identity, its read and write
// pages (pages/) and its whole-set transfers (transfer/).
#pragma once

#include <string>

#include "devicedtm/family/device_core.h"
#include "devicedtm/krn40/data_set.h"

namespace krn40 {

class CDTMCoreImpl : public CDeviceDtmCore {
 public:
  CDTMCoreImpl();
  // The worker runs this core's pages and transfers: it stops before this part goes.
  ~CDTMCoreImpl() override { StopThreads(); }

  // Both hold DeviceAccessLock and run the transfer list (transfer/upload_all.cpp, download_all.cpp).
  void UploadAll(const std::u16string& invokeId) override;
  void DownloadAll(const std::u16string& invokeId) override;

 protected:
  const pages::PageSet& Pages() const override;
};

}  // namespace krn40
