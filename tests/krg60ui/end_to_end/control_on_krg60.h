// The KRG60-P control linked to a KRG60PDTM instance above a simulated KRG60-P, with the process
// clock held by the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "com/text.h"
#include "krg60_fixture.h"
#include "krg60ui/control/user_cntrl.h"
#include "timing/clock.h"

namespace krg60ui_e2e {

using krg60::test::Access;
class ControlOnKrg60 : public krg60::test::Krg60Test {
 protected:
  ControlOnKrg60() : control(new krg60ui::UserCntrl()) {
    VARIANT_BOOL linked = VARIANT_FALSE;
    EXPECT_EQ(control->Init(u"invoke-7", dtm_.get(), &linked), S_OK);
    EXPECT_EQ(linked, VARIANT_TRUE);
  }
  ~ControlOnKrg60() override {
    VARIANT_BOOL released = VARIANT_FALSE;
    control->PrepareToRelease(&released);
  }

  ui::Environment& Env() { return control->Window().Env(); }
  // Moves the process clock by `ms` and lets the control's timers that fell due run.
  void Advance(std::int64_t ms) {
    clock.Advance(std::chrono::milliseconds(ms));
    Env().Pump();
  }
  // Runs the answers the DTM delivers until `done` holds.
  template <class Condition>
  bool PumpUntil(Condition&& done) {
    return krg60::test::WaitUntil([&] {
      Env().Pump();
      return done();
    });
  }
  bool Reached(const Access& access) {
    return PumpUntil([&] {
      const auto accesses = Accesses();
      return std::find(accesses.begin(), accesses.end(), access) != accesses.end();
    });
  }

  // Held from before the control arms its timers until after it is gone; the DTM below is set up and
  // torn down on the machine's clock.
  timing::ManualClock clock;
  com::ComPtr<krg60ui::UserCntrl> control;
};

}  // namespace krg60ui_e2e
