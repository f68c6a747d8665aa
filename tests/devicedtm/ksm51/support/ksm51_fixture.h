// A new KSM51PDTM instance above a simulated KSM51-P.
#pragma once

#include "devicedtm/ksm51/dtm_core_impl.h"
#include "ksm_dtm_fixture.h"
#include "simulator/profiles/ksm51_profile.h"

namespace ksm51::test {

class Ksm51Test : public ksm::test::KsmDtmTest<CDTMCoreImpl> {
 protected:
  Ksm51Test() : KsmDtmTest(sim::Ksm51Profile()) {}
};

}  // namespace ksm51::test
