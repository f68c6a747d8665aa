/*
 * Keeps a list of texts, the index of the selected one and a separately stored typed text.
 * Insertion, selection and typing each adjust these together, so that the index keeps naming the
 * same item and the text follows the selection. Calls made for the user check that the box is
 * enabled and shown before they change anything and fire events; most calls from code change the
 * state silently.
 */
#include "ui/combo_box.h"

#include <algorithm>

#include "com/text.h"

namespace ui {

int ComboBox::AddString(const std::u16string& text) {
  if (!sorted_) return InsertString(-1, text);
  // The search needs the items already in order. Equal texts go after those present: adding B to
  // A, B, B, C gives index 3. Comparison is by code unit, so Z sorts before a.
  const auto at = std::upper_bound(items_.begin(), items_.end(), text);
  return InsertString(static_cast<int>(at - items_.begin()), text);
}

int ComboBox::InsertString(int index, const std::u16string& text) {
  if (maxItems_ != 0 && items_.size() >= maxItems_) return kNone;
  if (index < 0 || index > Count()) index = Count();
  items_.insert(items_.begin() + index, text);
  // Keeps the same item selected: with item 2 selected, an insertion at 1 makes it 3 and one at 3
  // leaves it. Without a selection, -1 is below every index and stays.
  if (selected_ >= index) ++selected_;
  return index;
}

void ComboBox::ResetContent() {
  items_.clear();
  selected_ = kNone;
}

std::u16string ComboBox::ItemText(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : std::u16string();
}

int ComboBox::FindExact(const std::u16string& text) const {
  const auto at = std::find(items_.begin(), items_.end(), text);
  return at == items_.end() ? kNone : static_cast<int>(at - items_.begin());
}

int ComboBox::SetCurSel(int index) {
  if (index < 0 || index >= Count()) {
    selected_ = kNone;
    return kNone;
  }
  selected_ = index;
  // A drop-down combo answers its typed text, so that text has to follow the selection.
  typed_ = items_[static_cast<std::size_t>(index)];
  return index;
}

void ComboBox::SetListIndex(int index) {
  SetCurSel(index);
  // Fires even when the index was outside the list and the selection has just been cleared.
  if (onClick) onClick();
}

bool ComboBox::Select(int index) {
  if (!Enabled() || !Shown() || index < 0 || index >= Count()) return false;
  SetCurSel(index);
  if (onChange) onChange();
  if (onClick) onClick();
  return true;
}

bool ComboBox::SelectText(const std::u16string& text) {
  // An unknown text becomes kNone, which Select refuses without an event.
  return Select(FindExact(text));
}

std::u16string ComboBox::Text() const {
  return style_ == Style::DropDownList ? ItemText(selected_) : typed_;
}

void ComboBox::SetText(const std::u16string& text) {
  // A drop-down list can only show one of its items.
  if (style_ == Style::DropDownList) {
    SetCurSel(FindExact(text));
    return;
  }
  typed_ = text;
  // Typed text equal to an item selects it; other text stays in the box with no selection.
  selected_ = FindExact(text);
}

bool ComboBox::Type(const std::u16string& text) {
  if (style_ != Style::DropDown || !Enabled() || !Shown()) return false;
  SetText(text);
  if (onChange) onChange();
  return true;
}

std::u16string ComboBox::DumpDetails() const {
  return com::FormatDecimal(Count()) + u" items, selected " + com::FormatDecimal(selected_);
}

}  // namespace ui
