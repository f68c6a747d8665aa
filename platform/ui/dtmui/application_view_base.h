// The view base of dialog-template views: a child dialog made from the module's template, filled
// from the module's dialog-initialisation list of the same id, with a tooltip window and the
// operations the controller and the edit models call (view id, set view data, list of controls,
// view state, tooltips, help).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/dialog.h"
#include "ui/dtmui/application_view.h"
#include "ui/dtmui/ui_controller.h"
#include "ui/dtmui/view_control.h"

class CApplicationViewCore : public ui::Dialog, public IApplicationView, public IApplicationViewLayout {
 public:
  CApplicationViewCore(const ui::ResourceModule& resources, int dialogId);
  ~CApplicationViewCore() override;

  // Creates the dialog window from the module's template as a hidden child; false when the module
  // holds no such template or it was created already.
  bool CreateView();

  // IApplicationView
  void SetController(IUIController* controller) override { controller_ = controller; }
  void SetViewId(long id) override { viewId_ = id; }
  long GetViewId() const override { return viewId_; }
  void SetViewData(const std::u16string& document) override;
  std::u16string GetListOfControls() const override;
  void OnUpdateUI(long, const std::u16string&) override {}
  ui::Widget& GetWindow() override { return *this; }

  // IApplicationViewLayout
  ui::Rect GetScrollExtent() const override { return scrollExtent_; }
  void SetScrollExtent(int width, int height) override { scrollExtent_ = {0, 0, width, height}; }
  ui::Rect GetScrollOffset() const override { return scrollOffset_; }
  void ScrollTo(int x, int y) override { scrollOffset_ = {x, y, 0, 0}; }

  // Base-library controls of the view, by tag; the view owns them.
  void RegisterControl(std::unique_ptr<IViewControl> control);
  // Maps the highest control state to the view state and reports a change to the controller;
  // answers the view state.
  int UpdateViewState();
  int GetLastViewState() const { return lastState_; }

  void AddToolTip(ui::Widget* window, const std::u16string& text);
  void RemoveToolTip(ui::Widget* window);
  ui::ToolTip* GetToolTipWindow() const { return toolTip_; }
  int GetToolInfoSize() const { return toolInfoSize_; }
  IUIController* GetController() const { return controller_; }

 protected:
  // The base's dialog initialisation: combo lists, tool-information size, tooltip window.
  bool OnInitDialog() override;
  bool OnHelp(int contextId) override;

 private:
  const ui::ResourceModule& resources_;
  int dialogId_;
  IUIController* controller_ = nullptr;
  long viewId_ = 0;
  std::map<std::u16string, std::unique_ptr<IViewControl>> controls_;
  ui::ToolTip* toolTip_ = nullptr;
  int toolInfoSize_ = 0;
  int lastState_ = 0;
  ui::Rect scrollExtent_, scrollOffset_;
};

// The view template: the view class and its dialog template id.
template <class T, int IDD>
class CApplicationViewBase : public CApplicationViewCore {
 public:
  static constexpr int kDialogId = IDD;
  explicit CApplicationViewBase(const ui::ResourceModule& resources) : CApplicationViewCore(resources, IDD) {}
};

// The number before the first "." of an Internet Explorer version text; 0 for a missing, empty or
// unreadable one.
int InternetExplorerMajorVersion(const std::optional<std::u16string>& version);
