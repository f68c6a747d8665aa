// The widget base: a plain object with the state a window has (id, name, text, visibility,
// enabling, colours) and its children. Widgets own their children. Events are std::function members
// that a test fires through the same calls a user's action would make (Click, Type, Select...).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/environment.h"

namespace ui {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

class Widget {
 public:
  explicit Widget(std::u16string name = {}) : name_(std::move(name)) {}
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // The kind as a dump shows it ("Button", "Edit", ...).
  virtual const char* Kind() const { return "Widget"; }

  const std::u16string& Name() const { return name_; }
  int Id() const { return id_; }
  void SetId(int id) { id_ = id; }

  virtual std::u16string Text() const { return text_; }
  virtual void SetText(const std::u16string& text);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // Visible itself and every ancestor visible.
  bool Shown() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  std::uint32_t BackColor() const { return backColor_; }
  void SetBackColor(std::uint32_t color) { backColor_ = color; }
  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& r) { bounds_ = r; }
  const std::u16string& ToolTip() const { return toolTip_; }
  void SetToolTip(const std::u16string& text) { toolTip_ = text; }

  Widget* Parent() const { return parent_; }
  Widget& Root();
  // The environment of the tree: the root's, made on first use. A root can be given a shared one.
  Environment& Env();
  void SetEnvironment(std::shared_ptr<Environment> env);

  // Makes a child of type T and answers it; the widget owns it.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    Adopt(std::move(child));
    return ref;
  }
  void Adopt(std::unique_ptr<Widget> child);
  // Destroys a child (and its subtree).
  void Remove(Widget& child);
  void RemoveChildren();
  const std::vector<std::unique_ptr<Widget>>& Children() const { return children_; }

  // Depth-first search below this widget (itself excluded); null when none.
  Widget* FindById(int id) const;
  Widget* FindByName(const std::u16string& name) const;
  template <class T>
  T* FindById(int id) const {
    return dynamic_cast<T*>(FindById(id));
  }
  template <class T>
  T* FindByName(const std::u16string& name) const {
    return dynamic_cast<T*>(FindByName(name));
  }

  // Clicks the widget as the user would: nothing happens while it is disabled or hidden.
  void Click();
  std::function<void()> onClick;

  // Text of this widget and its subtree, one line per widget, indented by depth.
  std::u16string Dump() const;

 protected:
  // What a click does beyond firing onClick (a check box toggles first).
  virtual void OnClicked() {}
  // Extra state for the dump line ("checked", the selection...).
  virtual std::u16string DumpDetails() const { return {}; }

 private:
  void DumpInto(std::u16string& out, int depth) const;

  std::u16string name_;
  int id_ = 0;
  std::u16string text_;
  bool visible_ = true;
  bool enabled_ = true;
  std::uint32_t backColor_ = 0xFFFFFF;
  Rect bounds_;
  std::u16string toolTip_;
  Widget* parent_ = nullptr;
  std::vector<std::unique_ptr<Widget>> children_;
  std::shared_ptr<Environment> env_;
};

// A container: a form, frame, picture box or group box.
class Panel : public Widget {
 public:
  using Widget::Widget;
  const char* Kind() const override { return "Panel"; }
};

class Label : public Widget {
 public:
  using Widget::Widget;
  const char* Kind() const override { return "Label"; }
};

class Button : public Widget {
 public:
  using Widget::Widget;
  const char* Kind() const override { return "Button"; }
};

class CheckBox : public Widget {
 public:
  using Widget::Widget;
  const char* Kind() const override { return "CheckBox"; }
  bool Checked() const { return checked_; }
  // From code: no event.
  void SetChecked(bool checked) { checked_ = checked; }

 protected:
  void OnClicked() override { checked_ = !checked_; }
  std::u16string DumpDetails() const override { return checked_ ? u"checked" : u""; }

 private:
  bool checked_ = false;
};

// A text box. Typing replaces the text and fires onChange; SetText from code fires it too, as a
// text box's Change event does.
class Edit : public Widget {
 public:
  using Widget::Widget;
  const char* Kind() const override { return "Edit"; }
  void SetText(const std::u16string& text) override;
  // The user types a whole new text: refused while disabled, hidden or read-only.
  bool Type(const std::u16string& text);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  std::function<void()> onChange;

 private:
  bool readOnly_ = false;
};

// An icon or bitmap by name: the toolkit draws nothing, so an image is its name (a resource id or
// file name) and its size.
struct Image {
  std::u16string name;
  int width = 0, height = 0;
  bool operator==(const Image&) const = default;
  bool Empty() const { return name.empty(); }
};

class Picture : public Widget {
 public:
  using Widget::Widget;
  const char* Kind() const override { return "Picture"; }
  const Image& GetImage() const { return image_; }
  void SetImage(const Image& image) { image_ = image; }

 private:
  Image image_;
};

}  // namespace ui
