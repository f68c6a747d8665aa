// CDTMCoreImpl of KSM51PDTM: the KSM core serving the KSM51-P.
#pragma once

#include "devicedtm/ksm/ksm_core.h"
#include "devicedtm/ksm51/ksm51_device.h"

namespace ksm51 {

class CDTMCoreImpl : public ksm::CKsmCore {
 public:
  CDTMCoreImpl() : CKsmCore(Ksm51Device()) {}
};

}  // namespace ksm51
