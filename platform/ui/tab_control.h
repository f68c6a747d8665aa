// A tabbed dialog control: captions, one page panel per tab holding that tab's controls, and the
// current tab. The user's tab change fires onClick with the tab shown before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/widget.h"

namespace ui {

class TabControl : public Widget {
 public:
  using Widget::Widget;
  const char* Kind() const override { return "TabControl"; }

  // Adds a tab with its caption; answers its page, which holds the tab's controls.
  Panel& AddTab(const std::u16string& caption);
  int TabCount() const { return static_cast<int>(pages_.size()); }
  std::u16string Caption(int index) const;
  Panel& Page(int index) const { return *pages_.at(static_cast<std::size_t>(index)); }

  int Tab() const { return current_; }
  // From code. Whether this raises Click is the control's setting `clickOnCodeChange` (the tabbed
  // dialog control raises it when the tab actually changes).
  void SetTab(int index);
  // The user selects a tab: refused while disabled, hidden or out of range; fires onClick with the
  // previous tab even when the tab does not change.
  bool SelectTab(int index);
  bool SelectTab(const std::u16string& caption);
  std::function<void(int previousTab)> onTabClick;

  bool clickOnCodeChange = false;

 protected:
  std::u16string DumpDetails() const override;

 private:
  void ShowCurrentPage();
  std::vector<Panel*> pages_;
  int current_ = 0;
};

}  // namespace ui
