/*
 * Keeps rows of cell texts and one selected row. Clicks and clearing go through SetSelected, which
 * stores the row and fires onItemChanged only when the index really changes. Inserting a row
 * shifts the selected index without an event, because the same row stays selected.
 */
#include "ui/list_view.h"

#include <algorithm>

#include "com/text.h"

namespace ui {

int ListView::InsertColumn(int index, const std::u16string& text, int width) {
  // An index out of range, a negative one included, appends; InsertItem instead clamps a negative
  // one to 0.
  if (index < 0 || index > static_cast<int>(columns_.size())) index = static_cast<int>(columns_.size());
  columns_.insert(columns_.begin() + index, Column{text, width});
  return index;
}

int ListView::InsertItem(int index, const std::u16string& text) {
  index = std::clamp(index, 0, RowCount());
  rows_.insert(rows_.begin() + index, std::vector<std::u16string>{text});
  // With row 2 selected, an insert at 1 makes it 3; -1 is below every clamped index and stays.
  if (selected_ >= index) ++selected_;
  return index;
}

bool ListView::SetItemText(int row, int subitem, const std::u16string& text) {
  if (row < 0 || row >= RowCount() || subitem < 0) return false;
  auto& cells = rows_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(subitem) >= cells.size()) cells.resize(static_cast<std::size_t>(subitem) + 1);
  cells[static_cast<std::size_t>(subitem)] = text;
  return true;
}

std::u16string ListView::ItemText(int row, int subitem) const {
  if (row < 0 || row >= RowCount() || subitem < 0) return {};
  const auto& cells = rows_[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(subitem) < cells.size() ? cells[static_cast<std::size_t>(subitem)]
                                                          : std::u16string();
}

void ListView::DeleteAllItems() {
  rows_.clear();
  // Comes after the rows are gone, so a handler finds the list empty.
  SetSelected(-1);
}

void ListView::SetSelected(int row) {
  if (row < -1 || row >= RowCount()) row = -1;
  if (row == selected_) return;
  selected_ = row;
  if (onItemChanged) onItemChanged();
}

bool ListView::ClickRow(int row) {
  if (!Enabled() || !Shown() || row < 0 || row >= RowCount()) return false;
  SetSelected(row);
  return true;
}

std::u16string ListView::DumpDetails() const {
  std::u16string out;
  for (int r = 0; r < RowCount(); ++r) {
    if (!out.empty()) out += u"; ";
    // Two rows, the second selected, give "a|b|; c| *".
    for (const auto& cell : rows_[static_cast<std::size_t>(r)]) out += cell + u"|";
    if (r == selected_) out += u" *";
  }
  return out;
}

}  // namespace ui
