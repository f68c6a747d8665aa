#include "frame/host/console.h"

#include <algorithm>

namespace frame {

Console::Console(std::ostream& out, std::ostream& err, bool interactive)
    : out_(out), err_(err), interactive_(interactive) {}

void Console::CloseBarLocked() {
  if (barOpen_) out_ << '\n';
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
  out_ << std::flush;
  err_ << text << '\n' << std::flush;
}

std::string Console::Bar(int percent) {
  const int clamped = std::clamp(percent, 0, 100);
  const int cells = clamped / 5;
  std::string bar = "[" + std::string(cells, '#') + std::string(20 - cells, '.') + "] ";
  const std::string number = std::to_string(clamped);
  return bar + std::string(3 - number.size(), ' ') + number + " %";
}

void Console::Progress(const std::string& source, const std::string& title, int percent, bool show) {
  std::lock_guard lock(mutex_);
  const std::string label = source + (title.empty() ? "" : " " + title);
  if (!show) {
    if (interactive_) CloseBarLocked();
    lastShown_ = -1;
    return;
  }
  if (interactive_) {
    out_ << '\r' << Bar(percent) << ' ' << label << "\033[K" << std::flush;
    barOpen_ = true;
    return;
  }
  const int tenth = std::clamp(percent, 0, 100) / 10;
  if (tenth == lastShown_ && title == lastTitle_) return;
  lastShown_ = tenth;
  lastTitle_ = title;
  out_ << Bar(percent) << ' ' << label << '\n' << std::flush;
}

}  // namespace frame
