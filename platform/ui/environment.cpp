/*
 * Runs the event handling of a window environment: due timers, a message queue that other threads
 * may post to, and message boxes answered without a user. Only the queue takes a lock; the timer
 * list and the message box answers have none.
 */
#include "ui/environment.h"

#include <algorithm>
#include <chrono>

#include "timing/clock.h"
#include "ui/timer.h"

namespace ui {

void Timers::Add(Timer* timer) {
  if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
}

void Timers::Remove(Timer* timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

int Timers::FireDue() {
  // One reading of the clock: a tick that takes time does not make the next period due at once.
  const timing::TimePoint now = timing::Now();
  int fired = 0;
  for (;;) {
    Timer* next = nullptr;
    // The search starts afresh after each tick, earliest due first, because a tick may change the
    // list. With timers due at 10 and 20 and the clock at 25, the one at 10 fires first.
    for (Timer* t : timers_)
      if (t->Armed() && t->dueAt_ <= now && (!next || t->dueAt_ < next->dueAt_)) next = t;
    if (!next) return fired;
    next->Fire();
    ++fired;
  }
}

void MessageQueue::Post(std::function<void()> message) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  posted_.notify_all();
}

int MessageQueue::Pump() {
  int ran = 0;
  for (;;) {
    std::function<void()> message;
    {
      std::lock_guard lock(mutex_);
      if (messages_.empty()) return ran;
      message = std::move(messages_.front());
      messages_.pop_front();
    }
    // Runs outside the lock, so a message may post another, which this same loop then runs.
    message();
    ++ran;
  }
}

int MessageQueue::WaitAndPump(int timeoutMs) {
  {
    std::unique_lock lock(mutex_);
    posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !messages_.empty(); });
  }
  return Pump();
}

bool MessageQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return messages_.empty();
}

int MessageBoxHost::Show(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  // The box type sits in the low four bits. This default gives way to a queued answer.
  int answer = (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown_.push_back({text, caption, flags, answer});
  if (onShow) onShow(shown_.back());
  return answer;
}

int Environment::Pump() {
  int ran = queue.Pump();
  ran += timers.FireDue();
  // The second pass delivers what the timers posted, without waiting for the next call.
  return ran + queue.Pump();
}

}  // namespace ui
