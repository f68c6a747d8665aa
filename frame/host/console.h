// The frame's terminal: every line the frame prints goes through here, from whichever thread an event
// arrives on. The output stream carries the replies and the trace; progress bars and notes about what
// the DTMs are doing go to the error stream, so the output can be piped. A progress bar redraws in
// place on a terminal and becomes a line per tenth elsewhere; any other line first closes an open bar
// so the two never share a line.
#pragma once

#include <mutex>
#include <ostream>
#include <string>

namespace frame {

class Console {
 public:
  // `interactive`: redraw the progress bar in place (both streams are a terminal), else print it as
  // plain lines.
  Console(std::ostream& out, std::ostream& err, bool interactive);

  // Quiet: no progress bars and no notes.
  void SetQuiet(bool quiet);

  void Line(const std::string& text);
  void Error(const std::string& text);
  // A note on what a DTM is doing ("asks to save its data set"), on the error stream.
  void Note(const std::string& text);
  // `source` names the DTM; `show` false ends the bar, drawn at `percent` when one is shown.
  void Progress(const std::string& source, const std::string& title, int percent, bool show);

  // "[##########..........]  50 %", 20 cells wide.
  static std::string Bar(int percent);

 private:
  void CloseBarLocked();
  void DrawBarLocked(const std::string& label, int percent);

  std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  const bool interactive_;
  bool quiet_ = false;
  bool barOpen_ = false;   // interactive only: the cursor stands at the end of a bar
  int lastShown_ = -1;     // the last tenth drawn; -1 when no bar is shown
  std::string lastLabel_;  // of the bar last drawn
};

}  // namespace frame
