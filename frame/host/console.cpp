/*
 * Writes the frame's text to two streams under one mutex. SetQuiet and the printing calls take
 * mutex_, which is not recursive, so the helpers ending in Locked expect it held and must not call
 * them. Progress builds a label and hands it to DrawBarLocked, which remembers tenth and label;
 * Line, Error and Note go through CloseBarLocked before they write.
 */
#include "frame/host/console.h"

#include <algorithm>

namespace frame {

Console::Console(std::ostream& out, std::ostream& err, bool interactive)
    : out_(out), err_(err), interactive_(interactive) {}

void Console::SetQuiet(bool quiet) {
  std::lock_guard lock(mutex_);
  quiet_ = quiet;
}

void Console::CloseBarLocked() {
  if (barOpen_) err_ << '\n' << std::flush;
  barOpen_ = false;
}

void Console::Line(const std::string& text) {
  std::lock_guard lock(mutex_);
  CloseBarLocked();
  out_ << text << '\n' << std::flush;
}

void Console::Error(const std::string& text) {
  std::lock_guard lock(mutex_);
  CloseBarLocked();
  // Flushed first so that the two streams keep the order of the calls where both show on one
  // terminal.
  out_ << std::flush;
  err_ << text << '\n' << std::flush;
}

void Console::Note(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (quiet_) return;
  CloseBarLocked();
  out_ << std::flush;
  err_ << text << '\n' << std::flush;
}

std::string Console::Bar(int percent) {
  const int clamped = std::clamp(percent, 0, 100);
  // 47 percent gives 9 cells, 11 dots and the number padded to three places.
  const int cells = clamped / 5;
  std::string bar = "[" + std::string(cells, '#') + std::string(20 - cells, '.') + "] ";
  const std::string number = std::to_string(clamped);
  return bar + std::string(3 - number.size(), ' ') + number + " %";
}

void Console::DrawBarLocked(const std::string& label, int percent) {
  const int tenth = std::clamp(percent, 0, 100) / 10;
  // Off a terminal, 40 to 49 percent under one label print a single line; a new label prints at
  // once.
  if (!interactive_ && tenth == lastShown_ && label == lastLabel_) return;
  lastShown_ = tenth;
  lastLabel_ = label;
  out_ << std::flush;
  if (interactive_) {
    err_ << '\r' << Bar(percent) << ' ' << label << "\033[K" << std::flush;
    barOpen_ = true;
  } else {
    err_ << Bar(percent) << ' ' << label << '\n' << std::flush;
  }
}

void Console::Progress(const std::string& source, const std::string& title, int percent, bool show) {
  std::lock_guard lock(mutex_);
  if (quiet_) return;
  const std::string label = source + (title.empty() ? "" : " " + title);
  if (!show) {
    // The DTM ends its progress: a bar it showed is drawn at the last report and closed.
    if (lastShown_ >= 0 && label == lastLabel_) DrawBarLocked(label, percent);
    CloseBarLocked();
    // Matches no tenth, so the next bar prints even under the same label and at the same
    // percentage.
    lastShown_ = -1;
    return;
  }
  DrawBarLocked(label, percent);
}

}  // namespace frame
