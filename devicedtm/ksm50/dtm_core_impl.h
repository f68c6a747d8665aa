// CDTMCoreImpl of KSM50PDTM: the KSM core serving the KSM50-P.
#pragma once

#include "devicedtm/ksm/ksm_core.h"
#include "devicedtm/ksm50/ksm50_device.h"

namespace ksm50 {

class CDTMCoreImpl : public ksm::CKsmCore {
 public:
  CDTMCoreImpl() : CKsmCore(Ksm50Device()) {}
};

}  // namespace ksm50
