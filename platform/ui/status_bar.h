// A multi-pane status bar: panels numbered from 1, each a text and an icon.
#pragma once

#include <string>
#include <vector>

#include "ui/widget.h"

namespace ui {

class StatusBar : public Widget {
 public:
  explicit StatusBar(std::u16string name = {}, int panels = 1) : Widget(std::move(name)), panels_(panels) {}
  const char* Kind() const override { return "StatusBar"; }

  struct PanelState {
    std::u16string text;
    Image icon;
    int width = 0;
  };
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  void SetPanelCount(int count) { panels_.resize(static_cast<std::size_t>(count)); }
  // 1-based; an index outside the bar throws std::out_of_range, as the control raises an error.
  PanelState& Panel(int index);
  const PanelState& Panel(int index) const;
  std::u16string PanelText(int index) const { return Panel(index).text; }
  void SetPanelText(int index, const std::u16string& text) { Panel(index).text = text; }

 protected:
  std::u16string DumpDetails() const override;

 private:
  std::vector<PanelState> panels_;
};

}  // namespace ui
