/*
 * Shows one page panel at a time, the one at current_. Both ways of changing the tab store the
 * index, refresh the pages' visibility and only then fire onTabClick, so a handler sees the new
 * page and gets the old index.
 */
#include "ui/tab_control.h"

#include "com/text.h"

namespace ui {

Panel& TabControl::AddTab(const std::u16string& caption) {
  Panel& page = Add<Panel>(caption);
  // Caption reads this text back, so changing the page's text renames the tab.
  page.SetText(caption);
  pages_.push_back(&page);
  // Hides the new page unless it is the current one, as the first tab is at index 0.
  ShowCurrentPage();
  return page;
}

std::u16string TabControl::Caption(int index) const {
  return index >= 0 && index < TabCount() ? pages_[static_cast<std::size_t>(index)]->Text()
                                          : std::u16string();
}

void TabControl::ShowCurrentPage() {
  for (int i = 0; i < TabCount(); ++i) pages_[static_cast<std::size_t>(i)]->SetVisible(i == current_);
}

void TabControl::SetTab(int index) {
  if (index < 0 || index >= TabCount()) return;
  const int previous = current_;
  current_ = index;
  ShowCurrentPage();
  if (clickOnCodeChange && previous != index && onTabClick) onTabClick(previous);
}

bool TabControl::SelectTab(int index) {
  if (!Enabled() || !Shown() || index < 0 || index >= TabCount()) return false;
  const int previous = current_;
  current_ = index;
  ShowCurrentPage();
  if (onTabClick) onTabClick(previous);
  return true;
}

bool TabControl::SelectTab(const std::u16string& caption) {
  // Only the first tab with the caption is tried, even if the selection is refused.
  for (int i = 0; i < TabCount(); ++i)
    if (Caption(i) == caption) return SelectTab(i);
  return false;
}

std::u16string TabControl::DumpDetails() const {
  return u"tab " + com::FormatDecimal(current_) + u" \"" + Caption(current_) + u"\"";
}

}  // namespace ui
