// The frame's terminal: every line the frame prints goes through here, from whichever thread an event
// arrives on. A progress bar redraws in place on a terminal and becomes a line per tenth elsewhere;
// any other line first closes an open bar so the two never share a line.
#pragma once

#include <mutex>
#include <ostream>
#include <string>

namespace frame {

class Console {
 public:
  // `interactive`: redraw the progress bar in place (a terminal), else print it as plain lines.
  Console(std::ostream& out, std::ostream& err, bool interactive);

  void Line(const std::string& text);
  void Error(const std::string& text);
  // `source` names the DTM; `show` false ends the bar.
  void Progress(const std::string& source, const std::string& title, int percent, bool show);

  // "[##########..........]  50 %", 20 cells wide.
  static std::string Bar(int percent);

 private:
  void CloseBarLocked();

  std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  const bool interactive_;
  bool barOpen_ = false;  // interactive only: the cursor stands at the end of a bar
  int lastShown_ = -1;    // plain mode: the last tenth printed
  std::string lastTitle_;
};

}  // namespace frame
