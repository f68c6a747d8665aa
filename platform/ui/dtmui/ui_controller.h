// The controller of a control's screen: it owns the areas and the window layout, keeps the views
// registered by id, shows the view of the selected navigation entry and hands action events to the
// edit model.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/dtmui/application_view.h"
#include "ui/dtmui/areas.h"
#include "ui/dtmui/events.h"
#include "ui/status_bar.h"
#include "ui/tree_view.h"
#include "ui/widget.h"

class IUIController {
 public:
  virtual ~IUIController() = default;
  virtual ui::Widget& GetMainWindow() = 0;
  // The window in which views are placed.
  virtual ui::Widget& GetViewWindow() = 0;
  virtual void RegisterView(long viewId, IApplicationView* view) = 0;
  virtual IApplicationView* GetView(long viewId) const = 0;
  virtual long GetActiveViewId() const = 0;
  // Shows the view registered under the id and hides the others; an id without a view changes
  // nothing on screen.
  virtual void ActivateView(long viewId) = 0;
  virtual void SetNavigationSplitterPos(int pixels) = 0;
  virtual CIdentificationArea& GetIdentificationArea() = 0;
  virtual CToolbarArea& GetToolbarArea() = 0;
  // The toolbar switch: non-zero hides the toolbar.
  virtual void HideToolbar(long hide) = 0;
  virtual CActionArea& GetActionArea() = 0;
  virtual CNavigationArea& GetNavigationArea() = 0;
  virtual ui::StatusBar& GetStatusArea() = 0;
  virtual std::u16string GetUserLevel() const = 0;
  virtual void ShowNavigationPane(bool show) = 0;
  virtual void Help(long viewId, long contextId) = 0;
  virtual void ReportViewState(long viewId, int state) = 0;
};

class CUIController : public IUIController {
 public:
  // Lays the areas out inside `window`; events go to the callback given by SetEventCallback.
  explicit CUIController(ui::Widget& window);

  void SetEventCallback(IUIEventCallback* callback) { callback_ = callback; }
  void SetUserLevel(const std::u16string& level) { userLevel_ = level; }
  // The DTM's notification: to the areas (nothing of theirs reacts) and the active view.
  void OnUpdateUI(long code, const std::u16string& text);
  // Selects the first entry of the navigation tree from code and shows its view.
  void SelectFirstEntry();
  // Sends an action event to the edit model, as a button does; answers its "handled".
  bool FireAction(long id, long state);

  ui::Widget& GetMainWindow() override { return window_; }
  ui::Widget& GetViewWindow() override { return *viewPane_; }
  void RegisterView(long viewId, IApplicationView* view) override;
  IApplicationView* GetView(long viewId) const override;
  long GetActiveViewId() const override { return activeViewId_; }
  void ActivateView(long viewId) override;
  void SetNavigationSplitterPos(int pixels) override { splitterPos_ = pixels; }
  int GetNavigationSplitterPos() const { return splitterPos_; }
  CIdentificationArea& GetIdentificationArea() override { return *identification_; }
  CToolbarArea& GetToolbarArea() override { return *toolbar_; }
  void HideToolbar(long hide) override;
  bool ToolbarVisible() const;
  CActionArea& GetActionArea() override { return *actions_; }
  CNavigationArea& GetNavigationArea() override { return *navigation_; }
  ui::StatusBar& GetStatusArea() override { return *status_; }
  std::u16string GetUserLevel() const override { return userLevel_; }
  void ShowNavigationPane(bool show) override;
  bool NavigationPaneShown() const;
  void Help(long viewId, long contextId) override;
  void ReportViewState(long viewId, int state) override;

  // Help requests and view states the views reported, for the frame's console and for tests.
  struct HelpRequest {
    long viewId, contextId;
  };
  const std::vector<HelpRequest>& HelpRequests() const { return helpRequests_; }

 private:
  ui::Widget& window_;
  ui::Panel* navigationPane_ = nullptr;
  ui::Panel* viewPane_ = nullptr;
  ui::StatusBar* status_ = nullptr;
  ui::Panel* toolbarPanel_ = nullptr;
  std::unique_ptr<CIdentificationArea> identification_;
  std::unique_ptr<CToolbarArea> toolbar_;
  std::unique_ptr<CActionArea> actions_;
  std::unique_ptr<CNavigationArea> navigation_;
  std::map<long, IApplicationView*> views_;
  long activeViewId_ = 0;
  int splitterPos_ = 0;
  std::u16string userLevel_;
  IUIEventCallback* callback_ = nullptr;
  std::vector<HelpRequest> helpRequests_;
};
