/*
 * Lays out the screen and routes events between its areas, the views and the edit model. Buttons
 * reach the edit model through FireAction, while a click in the tree goes through ActivateView,
 * which switches the visible view and then reports it. Both need a callback to report to, and
 * without one the event is dropped. Views are kept as plain pointers, so each must stay alive
 * while it is registered.
 */
#include "ui/dtmui/ui_controller.h"

#include "ui/tree_view.h"

CUIController::CUIController(ui::Widget& window) : window_(window) {
  // Both button areas store a copy of this callback, which captures the controller's address, so
  // they must not be used after it is gone.
  const auto onAction = [this](long id, long state) { FireAction(id, state); };
  identification_ = std::make_unique<CIdentificationArea>(window.Add<ui::Panel>(u"identification"));
  toolbarPanel_ = &window.Add<ui::Panel>(u"toolbar");
  toolbar_ = std::make_unique<CToolbarArea>(*toolbarPanel_, onAction);
  auto& splitter = window.Add<ui::Panel>(u"splitter");
  navigationPane_ = &splitter.Add<ui::Panel>(u"navigation");
  auto& tree = navigationPane_->Add<ui::TreeView>(u"tree");
  navigation_ = std::make_unique<CNavigationArea>(tree);
  // A click on an entry shows the view registered under its id.
  tree.onNodeClick = [this](ui::TreeNode& node) { ActivateView(static_cast<long>(node.Data())); };
  viewPane_ = &splitter.Add<ui::Panel>(u"views");
  actions_ = std::make_unique<CActionArea>(window.Add<ui::Panel>(u"actions"), onAction);
  status_ = &window.Add<ui::StatusBar>(u"status", 1);
}

bool CUIController::FireAction(long id, long state) {
  if (!callback_) return false;
  CActionEvent event(id, state);
  return callback_->OnActionEvent(event);
}

void CUIController::RegisterView(long viewId, IApplicationView* view) {
  views_[viewId] = view;
  // A view registered after its id became active shows at once; others stay hidden until
  // activated. The active id starts at 0.
  if (view) view->GetWindow().SetVisible(viewId == activeViewId_);
}

IApplicationView* CUIController::GetView(long viewId) const {
  const auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second;
}

void CUIController::ActivateView(long viewId) {
  IApplicationView* view = GetView(viewId);
  if (!view) return;
  for (auto& [id, v] : views_)
    if (v) v->GetWindow().SetVisible(id == viewId);
  // Set before the event goes out, so a handler that asks for the active view gets the new one.
  // Activating the current view again sends the event again.
  activeViewId_ = viewId;
  if (callback_) {
    CViewActivatedEvent event(viewId);
    callback_->OnViewActivatedEvent(event);
  }
}

void CUIController::SelectFirstEntry() {
  ui::TreeView& tree = navigation_->Tree();
  const auto roots = tree.Roots();
  if (roots.empty()) return;
  tree.SelectNode(roots.front());
  // Shows the view directly instead of relying on the click handler to run for a selection made
  // from code.
  ActivateView(static_cast<long>(roots.front()->Data()));
}

void CUIController::OnUpdateUI(long code, const std::u16string& text) {
  if (IApplicationView* view = GetView(activeViewId_)) view->OnUpdateUI(code, text);
}

void CUIController::HideToolbar(long hide) {
  toolbarPanel_->SetVisible(hide == 0);
}

bool CUIController::ToolbarVisible() const {
  return toolbarPanel_->Visible();
}

void CUIController::ShowNavigationPane(bool show) {
  navigationPane_->SetVisible(show);
}

bool CUIController::NavigationPaneShown() const {
  return navigationPane_->Visible();
}

void CUIController::Help(long viewId, long contextId) {
  helpRequests_.push_back({viewId, contextId});
}

void CUIController::ReportViewState(long viewId, int state) {
  navigation_->SetViewState(viewId, state);
}
