/*
 * Flattens a widget tree, parents before children, into a list of snapshots that Restore replays
 * in the same order, as often as it is called.
 */
#include "krg60ui/control/shown_state.h"

#include "ui/combo_box.h"
#include "ui/list_view.h"

namespace krg60ui {

ShownState::ShownState(ui::Widget& root) {
  Take(root);
}

void ShownState::Take(ui::Widget& widget) {
  // The widget pointer is not owned, so the widget must still exist when Restore runs.
  Shown shown{&widget, widget.Text(), widget.BackColor(), {}, ui::ComboBox::kNone};
  if (const auto* list = dynamic_cast<const ui::ComboBox*>(&widget)) {
    shown.entries = list->Items();
    shown.choice = list->CurSel();
  } else if (const auto* rows = dynamic_cast<const ui::ListView*>(&widget)) {
    for (int row = 0; row < rows->RowCount(); ++row) shown.entries.push_back(rows->ItemText(row, 0));
  }
  shown_.push_back(std::move(shown));
  for (const auto& child : widget.Children()) Take(*child);
}

void ShownState::Restore() const {
  for (const Shown& shown : shown_) {
    if (auto* list = dynamic_cast<ui::ComboBox*>(shown.widget)) {
      list->ResetContent();
      for (const std::u16string& entry : shown.entries) list->InsertString(-1, entry);
      list->SetCurSel(shown.choice);
      // The text goes last: a drop-down list can hold typed text that matches no entry, which the
      // selection alone would not bring back.
      if (list->GetStyle() == ui::ComboBox::Style::DropDown) list->SetText(shown.text);
    } else if (auto* rows = dynamic_cast<ui::ListView*>(shown.widget)) {
      rows->DeleteAllItems();
      for (const std::u16string& entry : shown.entries) rows->InsertItem(rows->RowCount(), entry);
    } else {
      shown.widget->SetText(shown.text);
    }
    shown.widget->SetBackColor(shown.colour);
  }
}

}  // namespace krg60ui
