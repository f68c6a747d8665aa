// A new KSM50PDTM instance above a simulated KSM50-P.
#pragma once

#include "devicedtm/ksm50/dtm_core_impl.h"
#include "ksm_dtm_fixture.h"
#include "simulator/profiles/ksm50_profile.h"

namespace ksm50::test {

class Ksm50Test : public ksm::test::KsmDtmTest<CDTMCoreImpl> {
 protected:
  Ksm50Test() : KsmDtmTest(sim::Ksm50Profile()) {}
};

}  // namespace ksm50::test
