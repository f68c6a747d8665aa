#include "ui/environment.h"

#include <algorithm>
#include <chrono>

#include "ui/timer.h"

namespace ui {

void Clock::Add(Timer* timer) {
  if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
}

void Clock::Remove(Timer* timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void Clock::Advance(std::int64_t ms) {
  const std::int64_t end = now_ + std::max<std::int64_t>(ms, 0);
  for (;;) {
    // The earliest armed timer due within the span; ties fire in arming order.
    Timer* next = nullptr;
    for (Timer* t : timers_)
      if (t->Armed() && t->dueAt_ <= end && (!next || t->dueAt_ < next->dueAt_)) next = t;
    if (!next) break;
    now_ = std::max(now_, next->dueAt_);
    next->Fire();
  }
  now_ = end;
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
  int answer = (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown_.push_back({text, caption, flags, answer});
  if (onShow) onShow(shown_.back());
  return answer;
}

void Environment::Run(std::int64_t ms) {
  queue.Pump();
  // Step through the span so that messages posted by ticks run between them.
  while (ms > 0) {
    const std::int64_t step = std::min<std::int64_t>(ms, 10);
    clock.Advance(step);
    queue.Pump();
    ms -= step;
  }
}

}  // namespace ui
