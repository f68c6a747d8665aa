// A combo box: a list of texts with at most one selected. A drop-down list shows the selected item
// as its text; a drop-down combo also takes typed text. A sorted box inserts added items in order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ui/widget.h"

namespace ui {

class ComboBox : public Widget {
 public:
  enum class Style { DropDownList, DropDown };
  static constexpr int kNone = -1;  // CB_ERR: no selection, or an item refused

  explicit ComboBox(std::u16string name = {}, Style style = Style::DropDownList, bool sorted = false)
      : Widget(std::move(name)), style_(style), sorted_(sorted) {}
  const char* Kind() const override { return "ComboBox"; }

  Style GetStyle() const { return style_; }
  bool Sorted() const { return sorted_; }
  // Items beyond this count are refused (kNone); unlimited when 0.
  void SetMaxItems(std::size_t max) { maxItems_ = max; }

  // Adds an item (in sorted place for a sorted box); answers its index, or kNone when refused.
  int AddString(const std::u16string& text);
  // Inserts at `index` (-1: at the end); answers the index, or kNone.
  int InsertString(int index, const std::u16string& text);
  void ResetContent();
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::u16string>& Items() const { return items_; }
  std::u16string ItemText(int index) const;
  // First item equal to the text, or kNone.
  int FindExact(const std::u16string& text) const;

  int CurSel() const { return selected_; }
  // Selection from code, as CB_SETCURSEL: no event; an index outside the list clears the selection
  // and answers kNone.
  int SetCurSel(int index);
  // Selection from code that raises the box's Click, as setting ListIndex does.
  void SetListIndex(int index);
  // The user picks an item: refused while disabled or hidden; fires onChange then onClick.
  bool Select(int index);
  // The user picks the item with this text.
  bool SelectText(const std::u16string& text);

  // The selected item's text for a drop-down list; the typed text for a drop-down combo.
  std::u16string Text() const override;
  void SetText(const std::u16string& text) override;
  // The user types into a drop-down combo: fires onChange.
  bool Type(const std::u16string& text);

  std::function<void()> onChange;

 protected:
  std::u16string DumpDetails() const override;

 private:
  Style style_;
  bool sorted_;
  std::size_t maxItems_ = 0;
  std::vector<std::u16string> items_;
  int selected_ = kNone;
  std::u16string typed_;
};

}  // namespace ui
