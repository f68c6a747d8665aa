/*
 * Stores a module's dialog resources by id and builds live dialogs from them. Dialog::Create takes
 * a template, makes a widget for each control, hands it to the dialog, connects its notifications
 * and then runs the initialisation hook. ApplyDialogInit can fill the combo boxes once the
 * controls exist, finding them by control id. The tooltip part keeps texts by widget pointer and
 * does not own those widgets.
 */
#include "ui/dialog.h"

#include <algorithm>

#include "com/text.h"

namespace ui {

void ResourceModule::AddDialog(DialogTemplate dialog) {
  const int id = dialog.id;
  // A second template with the same id replaces the first.
  dialogs_[id] = std::move(dialog);
}

void ResourceModule::AddDialogInit(int dialogId, std::vector<DialogInitEntry> entries) {
  dialogInits_[dialogId] = std::move(entries);
}

void ResourceModule::AddString(int id, const std::u16string& text) {
  strings_[id] = text;
}

void ResourceModule::AddImage(int id, const Image& image) {
  images_[id] = image;
}

// The pointer leads into the map: adding other ids leaves it valid, while adding the same id again
// changes what it points to.
const DialogTemplate* ResourceModule::Dialog(int id) const {
  const auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : &it->second;
}

const std::vector<DialogInitEntry>* ResourceModule::DialogInit(int id) const {
  const auto it = dialogInits_.find(id);
  return it == dialogInits_.end() ? nullptr : &it->second;
}

std::u16string ResourceModule::String(int id) const {
  const auto it = strings_.find(id);
  return it == strings_.end() ? std::u16string() : it->second;
}

Image ResourceModule::LoadImage(int id) const {
  const auto it = images_.find(id);
  return it == images_.end() ? Image{} : it->second;
}

Image ResourceModule::LoadImage(int id, int width, int height) const {
  Image image = LoadImage(id);
  // An empty image keeps its size, so the caller can still tell that the id was not found. The
  // stored image is untouched, as this is a copy.
  if (!image.Empty()) {
    image.width = width;
    image.height = height;
  }
  return image;
}

void ToolTip::AddTool(const Widget* window, const std::u16string& text, int infoSize) {
  tools_[window] = Tool{text, infoSize};
}

void ToolTip::DelTool(const Widget* window) {
  tools_.erase(window);
}

// nullopt tells a window without a tool from one whose tool text is empty.
std::optional<std::u16string> ToolTip::ToolText(const Widget* window) const {
  const auto it = tools_.find(window);
  if (it == tools_.end()) return std::nullopt;
  return it->second.text;
}

int ToolTip::ToolInfoSize(const Widget* window) const {
  const auto it = tools_.find(window);
  return it == tools_.end() ? 0 : it->second.infoSize;
}

namespace {

std::unique_ptr<Widget> MakeControl(const ControlTemplate& t) {
  std::unique_ptr<Widget> w;
  // A new ControlKind needs a case here, because w is dereferenced after the switch.
  switch (t.kind) {
    case ControlKind::Static:
      w = std::make_unique<Label>();
      break;
    case ControlKind::GroupBox:
    case ControlKind::Custom:
      w = std::make_unique<Panel>();
      break;
    case ControlKind::Button:
      w = std::make_unique<Button>();
      break;
    case ControlKind::Edit: {
      auto edit = std::make_unique<Edit>();
      edit->SetReadOnly((t.styles & kStyleReadOnly) != 0);
      w = std::move(edit);
      break;
    }
    case ControlKind::ComboBox:
      w = std::make_unique<ComboBox>(
          u"", (t.styles & kStyleDropDownList) ? ComboBox::Style::DropDownList : ComboBox::Style::DropDown,
          (t.styles & kStyleSorted) != 0);
      break;
    case ControlKind::ListView:
      w = std::make_unique<ListView>();
      break;
  }
  w->SetId(t.id);
  // The qualified call bypasses the override. ComboBox::SetText on a drop-down list would look for
  // the text among its items, and there are none yet.
  w->Widget::SetText(t.text);
  w->SetBounds(t.position);
  w->SetVisible((t.styles & kStyleHidden) == 0);
  return w;
}

}  // namespace

bool Dialog::Create(const DialogTemplate& dialog) {
  if (created_) return false;
  // Set before the hook below runs, so an OnInitDialog override already sees Created() as true.
  created_ = true;
  templateId_ = dialog.id;
  SetBounds({0, 0, dialog.width, dialog.height});
  for (const ControlTemplate& t : dialog.controls) {
    std::unique_ptr<Widget> control = MakeControl(t);
    // Ownership moves to the dialog on the next line, but the widget keeps its address, so this
    // pointer can still be used to connect it.
    Widget* raw = control.get();
    Adopt(std::move(control));
    // The handlers capture a copy of the id because they outlive this loop and may outlive the
    // template.
    const int id = t.id;
    // Notifications reach the dialog as the window messages a control sends its parent.
    if (t.kind == ControlKind::Button) raw->onClick = [this, id] { OnCommand(0, id); };
    if (auto* list = dynamic_cast<ListView*>(raw))
      list->onItemChanged = [this, id] { OnNotify(id, kLvnItemChanged); };
  }
  // Runs last so that the hook can find every control by id; its answer does not affect the
  // result.
  OnInitDialog();
  return true;
}

std::u16string Dialog::ItemText(int id) const {
  const Widget* w = Item(id);
  return w ? w->Text() : std::u16string();
}

void Dialog::SetItemText(int id, const std::u16string& text) {
  if (Widget* w = Item(id)) w->SetText(text);
}

int ApplyDialogInit(Dialog& dialog, const std::vector<DialogInitEntry>& entries) {
  int added = 0;
  for (const DialogInitEntry& e : entries) {
    if (e.controlId == 0) break;  // the list's terminator
    auto* combo = dialog.Item<ComboBox>(e.controlId);
    if (!combo) break;
    // The resource's 8-bit texts are Latin-1.
    std::u16string text;
    // Going through unsigned char keeps bytes above 0x7F in range: 0xE4 becomes U+00E4, whereas a
    // signed char would be sign-extended to 0xFFE4.
    for (const char c : e.text) text += static_cast<char16_t>(static_cast<unsigned char>(c));
    int at = ComboBox::kNone;
    // A message other than these two leaves the index at kNone and ends the list. The second one
    // appends at the end even in a sorted box.
    if (e.message == kCbAddString)
      at = combo->AddString(text);
    else if (e.message == kCbeInsertItem)
      at = combo->InsertString(-1, text);
    if (at == ComboBox::kNone) break;
    ++added;
  }
  return added;
}

}  // namespace ui
