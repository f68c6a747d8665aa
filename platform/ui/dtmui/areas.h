// The screen areas the controller lays out in a control's window: identification at the top,
// toolbar, navigation tree beside the view pane, action buttons and status bar at the bottom.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/status_bar.h"
#include "ui/tree_view.h"
#include "ui/widget.h"

// Ids of the identification area's static texts (its dialog's first, second and third line).
inline constexpr int kIdentificationLine1 = 108;
inline constexpr int kIdentificationLine2 = 110;
inline constexpr int kIdentificationLine3 = 109;

class CIdentificationArea {
 public:
  explicit CIdentificationArea(ui::Panel& panel);
  // Pictures 1 and 2; lines 1 and 2.
  void SetPicture(int which, const ui::Image& image);
  ui::Image GetPicture(int which) const;
  void SetText(int line, const std::u16string& text);
  std::u16string GetText(int line) const;
  ui::Panel& Panel() const { return panel_; }

 private:
  ui::Picture& PictureAt(int which) const;
  ui::Panel& panel_;
  ui::Picture* pictures_[2];
};

// Toolbar button kinds: check-style starting checked, check-style starting unchecked, push button.
enum ToolbarButtonKind { kToolbarCheckedCheck = 0, kToolbarUncheckedCheck = 1, kToolbarPush = 2 };

// An area of buttons that send action events (id and state) to the controller.
class CButtonArea {
 public:
  CButtonArea(ui::Panel& panel, std::function<void(long id, long state)> onAction)
      : panel_(panel), onAction_(std::move(onAction)) {}
  // The button's widget, or null.
  ui::Widget* Button(long id) const;
  ui::Panel& Panel() const { return panel_; }

 protected:
  // Files the button under its id and shows `text` on it.
  void Keep(long id, ui::Widget& button, const std::u16string& text);
  void Fire(long id, long state) { onAction_(id, state); }
  ui::Panel& panel_;

 private:
  std::function<void(long, long)> onAction_;
  std::map<long, ui::Widget*> buttons_;
};

// The toolbar: its check-kind buttons are CheckBoxes.
class CToolbarArea : public CButtonArea {
 public:
  using CButtonArea::CButtonArea;
  void AddButton(long id, const ui::Image& icon, int kind, const std::u16string& toolTip);
};

class CActionArea : public CButtonArea {
 public:
  using CButtonArea::CButtonArea;
  void AddButton(long id, const std::u16string& text, long flags);
};

// One entry of the navigation tree: a view id and its tree node.
struct CNavigationEntry {
  long viewId = 0;
  ui::TreeNode* node = nullptr;
};

class CNavigationArea {
 public:
  static constexpr int kInsertLast = -1;

  explicit CNavigationArea(ui::TreeView& tree);
  // Adds an entry as the last child of `parent` (the last root entry when null); answers the entry,
  // whose node is the parent for later entries. Only the last position is offered.
  CNavigationEntry* AddEntry(long viewId, const std::u16string& label, CNavigationEntry* parent,
                             int insertPosition = kInsertLast);
  void RemoveAll();
  const std::vector<std::unique_ptr<CNavigationEntry>>& Entries() const { return entries_; }
  CNavigationEntry* FindEntry(long viewId) const;

  // 0: plain tree; 1: each entry shows its view state's image.
  void SetImageMode(int mode);
  int GetImageMode() const { return imageMode_; }
  // Back to the library's images for the view states 0 to 4.
  void ResetStateImages();
  void SetStateImage(int state, const ui::Image& image);
  ui::Image GetStateImage(int state) const;
  // Applies a "ViewStates" document (ApplicationView viewID / state); answers false when it does
  // not load.
  bool SetViewStates(const std::u16string& document);
  void SetViewState(long viewId, int state);
  int GetViewState(long viewId) const;
  ui::TreeView& Tree() const { return tree_; }

 private:
  void RefreshImage(CNavigationEntry& entry);
  ui::TreeView& tree_;
  std::vector<std::unique_ptr<CNavigationEntry>> entries_;
  std::map<int, ui::Image> stateImages_;
  std::map<long, int> viewStates_;
  int imageMode_ = 0;
};
