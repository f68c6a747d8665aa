// A timer control on the process clock: it fires OnTick every Interval milliseconds while it is
// enabled and its interval is not 0, when its tree pumps (Environment::Pump). Enabling it, or
// changing the interval, starts a new period.
#pragma once

#include <cstdint>
#include <functional>

#include "timing/clock.h"
#include "ui/widget.h"

namespace ui {

class Timer : public Widget {
 public:
  using Widget::Widget;
  ~Timer() override;
  const char* Kind() const override { return "Timer"; }

  std::int64_t Interval() const { return interval_; }
  void SetInterval(std::int64_t ms);
  bool TimerEnabled() const { return enabled_; }
  void SetTimerEnabled(bool enabled);
  // Armed: enabled with a non-zero interval, so it will fire.
  bool Armed() const { return enabled_ && interval_ > 0; }
  // When it falls due next (meaningful while armed).
  timing::TimePoint DueAt() const { return dueAt_; }
  int TickCount() const { return ticks_; }

  std::function<void()> onTick;

 protected:
  std::u16string DumpDetails() const override;

 private:
  friend class Timers;
  void Rearm();
  void Fire();
  Timers* timers_ = nullptr;
  std::int64_t interval_ = 0;
  bool enabled_ = false;
  timing::TimePoint dueAt_{};
  int ticks_ = 0;
};

}  // namespace ui
