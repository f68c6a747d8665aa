// What a tree of widgets shares: its timers, the queue of posted messages, the message-box host and
// the few system settings the toolkit asks about. Tests reach it through any widget's Env() and
// drive it: advance the process clock (a ManualClock), pump, answer message boxes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Timer;

// The timers of a tree, on the process clock (timing::Now). A timer falls due when the clock passes
// its due time and fires when the user-interface thread next pumps, as a timer message would.
class Timers {
 public:
  // Fires every armed timer due by now, in time order (ties in arming order; a timer due again by
  // now fires again); answers how many ticks ran.
  int FireDue();

 private:
  friend class Timer;
  void Add(Timer* timer);
  void Remove(Timer* timer);
  std::vector<Timer*> timers_;
};

// Messages posted to a window from any thread, run on the user-interface thread by Pump.
class MessageQueue {
 public:
  void Post(std::function<void()> message);
  // Runs the messages queued so far (and those they post); returns how many ran.
  int Pump();
  // Waits until at least one message is queued or `timeoutMs` passes; then pumps.
  int WaitAndPump(int timeoutMs);
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> messages_;
};

// Button sets, icons and answers of a message box (the values of MessageBox).
enum MessageBoxFlags : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxShown {
  std::u16string text;
  std::u16string caption;
  unsigned flags = 0;
  int answer = 0;
};

// Modal message boxes: each is recorded and answered at once, from the answers queued by a test, or
// with the first button (OK, Yes) when none is queued.
class MessageBoxHost {
 public:
  int Show(const std::u16string& text, const std::u16string& caption, unsigned flags);
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  const std::vector<MessageBoxShown>& Shown() const { return shown_; }
  void Clear() { shown_.clear(); }
  // Called after a box is recorded (for example to print it on a console).
  std::function<void(const MessageBoxShown&)> onShow;

 private:
  std::deque<int> answers_;
  std::vector<MessageBoxShown> shown_;
};

// System settings the toolkit consults.
struct SystemSettings {
  int commonControlsMajorVersion = 6;  // 0: the library reports no version
  // HKLM "SOFTWARE\Microsoft\Internet Explorer" value "Version"; nullopt when missing.
  std::optional<std::u16string> internetExplorerVersion = u"11.0";
  // The user level a control host logs in with, used when the DTM names none.
  std::u16string userLevel = u"planningEngineer";
};

struct Environment {
  Timers timers;
  MessageQueue queue;
  MessageBoxHost messageBoxes;
  SystemSettings settings;

  // Runs the posted messages, then the timers due by now, then the messages those posted; answers
  // how many messages and ticks ran.
  int Pump();
};

}  // namespace ui
