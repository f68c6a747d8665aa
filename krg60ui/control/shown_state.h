// What a part of the control shows, taken so that it can be put back: the texts, colours, list
// entries and choices of a widget and everything below it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/widget.h"

namespace krg60ui {

class ShownState {
 public:
  explicit ShownState(ui::Widget& root);
  // Puts back what every widget showed when taken; raises no list event.
  void Restore() const;

 private:
  struct Shown {
    ui::Widget* widget;
    std::u16string text;
    std::uint32_t colour;
    std::vector<std::u16string> entries;  // a list's entries or rows
    int choice;                           // a list's selection
  };
  void Take(ui::Widget& widget);
  std::vector<Shown> shown_;
};

}  // namespace krg60ui
