/*
 * Runs one thread at a time that sends percentages to the receiver until Stop ends it. Initialize
 * comes first, since RunProgress without a receiver starts nothing. The mutex guards stopping_,
 * which Stop sets and the waiting thread checks through wake_.
 */
#include "dtmbase/progress_ticker.h"

#include "dtmbase/notification.h"
#include "dtmbase/release_threads.h"
#include "timing/clock.h"

CProgressTicker::~CProgressTicker() {
  Stop();
  End();
}

void CProgressTicker::Initialize(IDTMNotification& receiver, std::function<void()> completion, bool show) {
  receiver_ = &receiver;
  completion_ = std::move(completion);
  show_ = show;
}

void CProgressTicker::RunProgress(std::chrono::milliseconds interval, short step,
                                  const std::u16string& title) {
  // A restart also sends the earlier run's final report and calls its completion.
  Stop();
  if (!receiver_) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    title_ = title;
  }
  receiver_->SignalProgress(title, 0, show_);
  try {
    thread_ = dtmbase::StartReleaseThread([this, interval, step, title] { Run(interval, step, title); });
  } catch (...) {
    // No ticking without a thread: the progress shown is hidden again.
    receiver_->SignalProgress(title, 100, false);
    throw;
  }
}

void CProgressTicker::Run(std::chrono::milliseconds interval, short step, const std::u16string& title) {
  short percent = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (timing::WaitFor(wake_, lock, interval, [this] { return stopping_; })) return;
    percent = static_cast<short>(percent + step);
    // With step 30 the reports are 30, 60, 90 and then 30 again, as 120 is over 100.
    if (percent > 100) percent = step;
    lock.unlock();
    receiver_->SignalProgress(title, percent, show_);
    lock.lock();
  }
}

void CProgressTicker::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined first, so that no tick can follow the final 100 and show the progress again.
  thread_.join();
  if (receiver_) receiver_->SignalProgress(title_, 100, false);
  if (completion_) completion_();
}

void CProgressTicker::End() {
  Stop();
  receiver_ = nullptr;
  completion_ = nullptr;
}
