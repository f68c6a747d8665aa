// CProgressTicker: shows a running progress for an operation of unknown length (the shutdown of a
// communication). From RunProgress on it reports the title at 0 percent at once and one step more
// every interval, starting again at the step after 100; Stop reports a last 100 percent that hides
// the progress.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class IDTMNotification;

class CProgressTicker {
 public:
  CProgressTicker() = default;
  ~CProgressTicker();  // Stop() and End()
  CProgressTicker(const CProgressTicker&) = delete;
  CProgressTicker& operator=(const CProgressTicker&) = delete;

  // `completion` runs after the final report of Stop (may be empty).
  void Initialize(IDTMNotification& receiver, std::function<void()> completion = {}, bool show = true);
  // Starts the ticker thread; a ticker that runs is restarted with the new values. Throws
  // std::system_error, with the progress hidden again, when no thread can be started.
  void RunProgress(std::chrono::milliseconds interval, short step, const std::u16string& title);
  void RunProgress(int intervalMs, short step, const std::u16string& title) {
    RunProgress(std::chrono::milliseconds(intervalMs), step, title);
  }
  // Ends the ticking, waits for the thread and sends the final report; a stopped ticker does nothing.
  void Stop();
  // Releases the receiver; the ticker reports nothing more.
  void End();

 private:
  void Run(std::chrono::milliseconds interval, short step, const std::u16string& title);

  IDTMNotification* receiver_ = nullptr;
  std::function<void()> completion_;
  bool show_ = true;
  std::u16string title_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};
