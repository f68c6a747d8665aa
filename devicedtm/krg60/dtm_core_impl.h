// CDTMCoreImpl of KRG60PDTM: the family's device core with the KRG60-P's identity, its 50 read and 37
// write pages and its whole-set transfer through slot 13.
#pragma once

#include "devicedtm/family/device_core.h"

namespace krg60 {

class CDTMCoreImpl : public CDeviceDtmCore {
 public:
  CDTMCoreImpl();
};

}  // namespace krg60
