#include "ui/timer.h"

#include "com/text.h"

namespace ui {

Timer::~Timer() {
  if (timers_) timers_->Remove(this);
}

void Timer::Rearm() {
  if (!timers_) {
    timers_ = &Env().timers;
    timers_->Add(this);
  }
  dueAt_ = timing::Now() + std::chrono::milliseconds(interval_);
}

void Timer::SetInterval(std::int64_t ms) {
  interval_ = ms < 0 ? 0 : ms;
  Rearm();
}

void Timer::SetTimerEnabled(bool enabled) {
  if (enabled && !enabled_) {
    enabled_ = true;
    Rearm();
  }
  enabled_ = enabled;
}

void Timer::Fire() {
  // The next period starts before the tick, so a tick that changes the timer has the last word.
  dueAt_ += std::chrono::milliseconds(interval_);
  ++ticks_;
  if (onTick) onTick();
}

std::u16string Timer::DumpDetails() const {
  return (Armed() ? u"armed " : u"idle ") + com::FormatDecimal(interval_) + u" ms";
}

}  // namespace ui
