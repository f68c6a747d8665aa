/*
 * Maps 1-based panel numbers to the stored panels with one shared range check, and joins the panel
 * texts for the dump.
 */
#include "ui/status_bar.h"

#include <stdexcept>

namespace ui {

StatusBar::PanelState& StatusBar::Panel(int index) {
  if (index < 1 || index > PanelCount()) throw std::out_of_range("status bar panel index");
  return panels_[static_cast<std::size_t>(index) - 1];
}

const StatusBar::PanelState& StatusBar::Panel(int index) const {
  // The other overload modifies nothing, so the cast only reuses its check.
  return const_cast<StatusBar*>(this)->Panel(index);
}

std::u16string StatusBar::DumpDetails() const {
  std::u16string out;
  for (const auto& p : panels_) out += (out.empty() ? u"" : u" | ") + p.text;
  return out;
}

}  // namespace ui
