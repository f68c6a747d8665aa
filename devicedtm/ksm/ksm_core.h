// CKsmCore: the family's device core serving a KSM pressure transmitter. Everything that differs
// between the KSM50-P and the KSM51-P comes from the device description it is built with
// (ksm_device.h): identity and data set, the block layout its pages are built with, and its
// whole-set transfer rows. Each DTM's CDTMCoreImpl is this core with its device.
#pragma once

#include <string>

#include "devicedtm/family/device_core.h"
#include "devicedtm/ksm/ksm_device.h"
#include "devicedtm/ksm/pages/page_set.h"

namespace ksm {

class CKsmCore : public CDeviceDtmCore {
 public:
  // `device` outlives every core: it is a static of the DTM's library.
  explicit CKsmCore(const KsmDevice& device);
  ~CKsmCore() override;

  // Both hold the library's access lock and run the device's transfer rows; a download that leaves
  // the device connected publishes the online functions again.
  void UploadAll(const std::u16string& invokeId, std::uint64_t offlineChangesSeen) override;
  void DownloadAll(const std::u16string& invokeId) override;

  const KsmDevice& Device() const { return m_device; }
  const family::pages::PageSet& Pages() const override { return m_pages; }

 private:
  const KsmDevice& m_device;
  const pages::PageSet m_pages;
};

}  // namespace ksm
