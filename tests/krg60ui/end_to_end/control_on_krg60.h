// The KRG60-P control linked to a KRG60PDTM instance above a simulated KRG60-P, with the process
// clock held by the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com/text.h"
#include "krg60_fixture.h"
#include "krg60ui/control/user_cntrl.h"
#include "timing/clock.h"

namespace krg60ui_e2e {

using krg60::test::Access;

// The slot-13 indexes of the 36 offline values, in data-set (and offline request) order.
inline constexpr int kOffLineIndexes[36] = {25, 26, 27, 28, 30, 31, 32, 33, 35, 36, 37, 38,
                                            40, 41, 42, 43, 45, 46, 47, 48, 50, 51, 52, 53,
                                            55, 56, 57, 58, 60, 61, 62, 63, 64, 66, 67, 69};

inline constexpr char16_t kMilliampScale[] = u"41A000004080000004BB00";  // 20, 4, mA, point 0

// The 36 offline values in data-set order, every sensor input with `sensorScale`.
inline std::vector<std::u16string> DataSetValues(
    const std::u16string& sensorScale = u"414587FDC348000003E902") {
  std::vector<std::u16string> values;
  for (int k = 1; k <= 8; ++k) values.insert(values.end(), {u"66", u"02", u"00", sensorScale});
  values.insert(values.end(), {u"01", kMilliampScale, u"01", kMilliampScale});
  return values;
}

class ControlOnKrg60 : public krg60::test::Krg60Test {
 protected:
  ControlOnKrg60() : control(new krg60ui::UserCntrl()) {
    VARIANT_BOOL linked = VARIANT_FALSE;
    EXPECT_EQ(control->Init(u"invoke-7", dtm_.get(), &linked), S_OK);
    EXPECT_EQ(linked, VARIANT_TRUE);
  }
  ~ControlOnKrg60() override {
    VARIANT_BOOL released = VARIANT_FALSE;
    if (other) other->PrepareToRelease(&released);
    control->PrepareToRelease(&released);
  }
  // A second control on the DTM, as a frame that opened the DTM's pages twice has it.
  void OpenOther() {
    other = com::ComPtr<krg60ui::UserCntrl>(new krg60ui::UserCntrl());
    VARIANT_BOOL linked = VARIANT_FALSE;
    ASSERT_EQ(other->Init(u"invoke-8", dtm_.get(), &linked), S_OK);
    ASSERT_EQ(linked, VARIANT_TRUE);
  }
  // Runs the answers of both controls (the second once opened) until `done` holds.
  template <class Condition>
  bool BothUntil(Condition&& done) {
    return krg60::test::WaitUntil([&] {
      Env().Pump();
      if (other) other->Window().Env().Pump();
      return done();
    });
  }
  // The device holds these values.
  void Hold(const std::vector<Access>& values) {
    for (const Access& value : values)
      ASSERT_TRUE(bus_.Write(kAddress, static_cast<std::uint8_t>(value.slot),
                             static_cast<std::uint8_t>(value.index), value.written)
                      .Ok());
  }
  // The device holds analog input 3 in auto, on its channel, damping 1 s, scaled 0 to 100.
  void HoldAI3() {
    Hold({{3, 21, u"08"},
          {3, 22, u"080808"},
          {3, 30, u"0308"},
          {3, 32, u"3F800000"},
          {3, 28, u"42C8000000000000053E02"}});
  }
  // Online with the identification page shown in `shown`.
  void StartOnline(krg60ui::UserCntrl& shown) {
    if (Core().GetStateText() != u"Connected") Connect();
    Advance(2000);
    shown.Window().Env().Pump();
    ASSERT_TRUE(BothUntil([&] {
      return shown.connectionState == u"Connected" && shown.Frame(u"frmInfo").Visible() &&
             shown.StatusBar().PanelText(4).empty();
    }));
  }
  // True once every page read `c` sent is answered.
  bool Answered(krg60ui::UserCntrl& c) {
    return BothUntil([&] { return c.pendingReads.empty(); });
  }
  // A second control opened, and both online on analog input 3 (HoldAI3), the bus's log cleared.
  void BothOnAI3() {
    HoldAI3();
    bus_.ClearAccessLogs();
    OpenOther();
    StartOnline(*other);
    for (krg60ui::UserCntrl* c : {control.get(), other.get()}) {
      ASSERT_TRUE(c->Tree().ClickNode(u"Analog Input 3"));
      ASSERT_TRUE(Answered(*c));
      ASSERT_EQ(c->Txt(29).Text(), u"1.000");
    }
  }
  // The writes that reached (slot, index).
  std::vector<std::u16string> WritesTo(int slot, int index) const {
    std::vector<std::u16string> writes;
    for (const Access& access : Accesses())
      if (access.slot == slot && access.index == index && !access.written.empty())
        writes.push_back(access.written);
    return writes;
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
  // Analog input 3's damping typed as 5 and written to a device that refuses the write: runs until
  // the refusal reached the bus, then lets the device take writes again.
  bool WriteDampingTheDeviceRefuses() {
    if (!control->Txt(29).Type(u"5")) return false;
    bus_.ClearAccessLogs();
    bus_.FailParameter(kAddress, 3, 32);
    control->WriteButton().Click();
    const bool refused = PumpUntil([&] {
      const auto log = bus_.AccessLog(kAddress);
      return std::any_of(log.begin(), log.end(), [](const sim::AccessRecord& access) {
        return access.slot == 3 && access.index == 32 && access.status != sim::BusStatus::Ok;
      });
    });
    bus_.ClearInjection(kAddress);
    return refused;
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
  com::ComPtr<krg60ui::UserCntrl> other;  // OpenOther
};

}  // namespace krg60ui_e2e
