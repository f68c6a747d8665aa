// CDTMCoreImpl of KHX70PPDTM: the family's device core with the KHX70-PP's identity, its read pages
// 1-37 and write commands 1-32, and its whole-set transfer of the 26 variables.
#pragma once

#include "devicedtm/family/device_core.h"

namespace khx70 {

class CDTMCoreImpl : public CDeviceDtmCore {
 public:
  CDTMCoreImpl();
};

}  // namespace khx70
