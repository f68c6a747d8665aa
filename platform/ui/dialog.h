// Dialog templates and resources, and dialogs made from them. A template lists its controls (id,
// kind, text, position, styles); a dialog-initialisation resource carries the texts that fill its
// combo boxes. A dialog routes its controls' notifications to OnCommand / OnNotify as window
// messages would arrive (a button click is the command with notification code 0).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/combo_box.h"
#include "ui/list_view.h"
#include "ui/widget.h"

namespace ui {

enum class ControlKind { Static, GroupBox, Button, Edit, ComboBox, ListView, Custom };

// Styles the toolkit acts on; others are kept in `styles` for the record.
enum ControlStyle : std::uint32_t {
  kStyleSorted = 0x1,        // combo box: CBS_SORT
  kStyleDropDownList = 0x2,  // combo box: no typed text
  kStyleReadOnly = 0x4,      // edit
  kStyleAutoHScroll = 0x8,   // edit
  kStyleBorder = 0x10,
  kStyleVScroll = 0x20,
  kStyleTabStop = 0x40,
  kStyleReportView = 0x80,     // list view
  kStyleSingleSelect = 0x100,  // list view
  kStyleShowSelAlways = 0x200,
  kStyleHidden = 0x400,  // not visible when created
};

struct ControlTemplate {
  int id = -1;  // -1: a control without id
  ControlKind kind = ControlKind::Static;
  std::u16string text;
  Rect position;  // dialog units
  std::uint32_t styles = 0;
};

struct DialogTemplate {
  int id = 0;
  int width = 0, height = 0;  // dialog units
  std::u16string font;
  int fontSize = 8;
  std::vector<ControlTemplate> controls;
};

// Messages of a dialog-initialisation entry.
inline constexpr std::uint16_t kCbAddString = 0x0403;
inline constexpr std::uint16_t kCbeInsertItem = 0x1234;

struct DialogInitEntry {
  int controlId = 0;
  std::uint16_t message = kCbAddString;
  std::string text;  // 8-bit text, widened when used
};

// The resources of one module: dialogs, their initialisation lists, strings, images.
class ResourceModule {
 public:
  void AddDialog(DialogTemplate dialog);
  void AddDialogInit(int dialogId, std::vector<DialogInitEntry> entries);
  void AddString(int id, const std::u16string& text);
  void AddImage(int id, const Image& image);

  const DialogTemplate* Dialog(int id) const;
  const std::vector<DialogInitEntry>* DialogInit(int id) const;
  std::u16string String(int id) const;
  // The image under the id; an empty image when the module has none.
  Image LoadImage(int id) const;
  // As LoadImage, at the size asked (icons loaded at 16 x 16).
  Image LoadImage(int id, int width, int height) const;

 private:
  std::map<int, DialogTemplate> dialogs_;
  std::map<int, std::vector<DialogInitEntry>> dialogInits_;
  std::map<int, std::u16string> strings_;
  std::map<int, Image> images_;
};

// A tooltip window: tools by window, the balloon style, the size of its tool information.
class ToolTip : public Widget {
 public:
  explicit ToolTip(bool balloon) : Widget(u"tooltip"), balloon_(balloon) {}
  const char* Kind() const override { return "ToolTip"; }
  bool Balloon() const { return balloon_; }
  bool Active() const { return active_; }
  void Activate(bool active) { active_ = active; }
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int width) { maxWidth_ = width; }
  void AddTool(const Widget* window, const std::u16string& text, int infoSize);
  void DelTool(const Widget* window);
  // The tool's text, or nullopt when the window has no tool.
  std::optional<std::u16string> ToolText(const Widget* window) const;
  int ToolInfoSize(const Widget* window) const;

 private:
  struct Tool {
    std::u16string text;
    int infoSize = 0;
  };
  bool balloon_;
  bool active_ = false;
  int maxWidth_ = -1;
  std::map<const Widget*, Tool> tools_;
};

// Notification codes a dialog passes to OnNotify.
inline constexpr int kLvnItemChanged = -101;

class Dialog : public Panel {
 public:
  using Panel::Panel;
  const char* Kind() const override { return "Dialog"; }

  // Makes the dialog's controls from the template, then runs OnInitDialog. Answers false (and the
  // dialog stays empty) when it has already been created.
  bool Create(const DialogTemplate& dialog);
  bool Created() const { return created_; }
  int TemplateId() const { return templateId_; }

  Widget* Item(int id) const { return FindById(id); }
  template <class T>
  T* Item(int id) const {
    return FindById<T>(id);
  }
  std::u16string ItemText(int id) const;
  void SetItemText(int id, const std::u16string& text);

  // A window message as a control would send it; answers whether the dialog handled it.
  bool SendCommand(int notificationCode, int controlId) { return OnCommand(notificationCode, controlId); }
  bool SendNotify(int controlId, int code) { return OnNotify(controlId, code); }
  // WM_HELP with the help context id the request carries.
  bool SendHelp(int contextId) { return OnHelp(contextId); }

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual bool OnCommand(int, int) { return false; }
  virtual bool OnNotify(int, int) { return false; }
  virtual bool OnHelp(int) { return false; }

 private:
  bool created_ = false;
  int templateId_ = 0;
};

// Fills the dialog's combo boxes from a dialog-initialisation list in order, until the first entry
// a control refuses (no such combo box, or the box refuses the item). Answers how many went in.
int ApplyDialogInit(Dialog& dialog, const std::vector<DialogInitEntry>& entries);

}  // namespace ui
