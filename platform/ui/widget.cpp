/*
 * Implements the widget tree: ownership of children, searches, user clicks and the text dump.
 * Parent links lead up to the root, whose environment serves the whole tree, and to the ancestors
 * that decide whether a widget is shown. Edit sends typed text through its own SetText, so typing
 * and code changes raise the same event.
 */
#include "ui/widget.h"

#include <algorithm>

#include "com/text.h"

namespace ui {

Widget::~Widget() {
  // Children go first: their timers leave the clock of the environment this root may own.
  children_.clear();
}

void Widget::SetText(const std::u16string& text) {
  text_ = text;
}

bool Widget::Shown() const {
  for (const Widget* w = this; w; w = w->parent_)
    if (!w->visible_) return false;
  return true;
}

Widget& Widget::Root() {
  Widget* w = this;
  while (w->parent_) w = w->parent_;
  return *w;
}

Environment& Widget::Env() {
  Widget& root = Root();
  // Only the root's env_ is read, so one set on a widget with a parent has no effect while it
  // stays there.
  if (!root.env_) root.env_ = std::make_shared<Environment>();
  return *root.env_;
}

void Widget::SetEnvironment(std::shared_ptr<Environment> env) {
  env_ = std::move(env);
}

void Widget::Adopt(std::unique_ptr<Widget> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void Widget::Remove(Widget& child) {
  // Compares direct children only; a deeper descendant is not matched and nothing happens.
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [&](const std::unique_ptr<Widget>& c) { return c.get() == &child; }),
                  children_.end());
}

void Widget::RemoveChildren() {
  children_.clear();
}

Widget* Widget::FindById(int id) const {
  for (const auto& c : children_) {
    // A child is tested before its subtree, and that subtree before the next sibling. Ids start at
    // 0, so searching for 0 finds the first widget without one.
    if (c->id_ == id) return c.get();
    if (Widget* found = c->FindById(id)) return found;
  }
  return nullptr;
}

Widget* Widget::FindByName(const std::u16string& name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Widget* found = c->FindByName(name)) return found;
  }
  return nullptr;
}

void Widget::Click() {
  if (!enabled_ || !Shown()) return;
  // Runs before onClick, so a check box's handler reads the toggled state.
  OnClicked();
  if (onClick) onClick();
}

std::u16string Widget::Dump() const {
  std::u16string out;
  DumpInto(out, 0);
  return out;
}

void Widget::DumpInto(std::u16string& out, int depth) const {
  // A hidden widget drops its whole subtree from the dump.
  if (!visible_) return;
  out.append(static_cast<std::size_t>(depth) * 2, u' ');
  out += com::FromUtf8(Kind());
  if (!name_.empty()) out += u" " + name_;
  if (id_ != 0) out += u" #" + com::FormatDecimal(id_);
  const std::u16string text = Text();
  if (!text.empty()) out += u" \"" + text + u"\"";
  if (!enabled_) out += u" disabled";
  const std::u16string details = DumpDetails();
  if (!details.empty()) out += u" [" + details + u"]";
  out += u"\n";
  for (const auto& c : children_) c->DumpInto(out, depth + 1);
}

void Edit::SetText(const std::u16string& text) {
  Widget::SetText(text);
  // Fires even when the text is unchanged.
  if (onChange) onChange();
}

bool Edit::Type(const std::u16string& text) {
  if (!Enabled() || !Shown() || readOnly_) return false;
  SetText(text);
  return true;
}

}  // namespace ui
