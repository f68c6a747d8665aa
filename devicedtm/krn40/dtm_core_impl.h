// CDTMCoreImpl of KRN40DTM: the family's device core with the KRN40-P's identity, its read and write
// pages (pages/) and its whole-set transfer list (transfer/).
#pragma once

#include "devicedtm/family/device_core.h"
#include "devicedtm/krn40/data_set.h"

namespace krn40 {

class CDTMCoreImpl : public CDeviceDtmCore {
 public:
  CDTMCoreImpl();
};

}  // namespace krn40
