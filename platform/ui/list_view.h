// A report-style list view: columns, rows of subitem texts and a single selection. A change of the
// selection, by the user or from code, fires onItemChanged as the control's item-changed
// notification does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/widget.h"

namespace ui {

class ListView : public Widget {
 public:
  using Widget::Widget;
  const char* Kind() const override { return "ListView"; }

  struct Column {
    std::u16string text;
    int width = 0;
  };
  // Width in pixels the list view measures for a text (a fixed pitch: the toolkit draws nothing).
  static int StringWidth(const std::u16string& text) { return static_cast<int>(text.size()) * 6; }

  int InsertColumn(int index, const std::u16string& text, int width);
  const std::vector<Column>& Columns() const { return columns_; }
  std::uint32_t ExtendedStyle() const { return extendedStyle_; }
  void SetExtendedStyle(std::uint32_t style) { extendedStyle_ = style; }

  // Inserts a row with the text of subitem 0; answers its index (clamped to the end).
  int InsertItem(int index, const std::u16string& text);
  bool SetItemText(int row, int subitem, const std::u16string& text);
  std::u16string ItemText(int row, int subitem) const;
  void DeleteAllItems();
  int RowCount() const { return static_cast<int>(rows_.size()); }

  int Selected() const { return selected_; }  // -1 when none
  // Selection from code or by the user; -1 clears it. Fires onItemChanged when it changes.
  void SetSelected(int row);
  // The user clicks a row: refused while disabled or hidden.
  bool ClickRow(int row);
  std::function<void()> onItemChanged;

 protected:
  std::u16string DumpDetails() const override;

 private:
  std::vector<Column> columns_;
  std::vector<std::vector<std::u16string>> rows_;
  std::uint32_t extendedStyle_ = 0;
  int selected_ = -1;
};

}  // namespace ui
