// The edit model both interface controls share: it fills the areas and the navigation tree from a
// description, turns the action buttons into the DTM's named items "ApplyChanges", "CancelChanges"
// and "CompleteDataSet", and closes the function through CloseRequest. Each control adds its views
// in CreateViews.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/dtmui/edit_model_base.h"
#include "ui/dtmui/events.h"

namespace interfaceui {

// Resource ids both controls' modules use for the same pictures.
inline constexpr int kToolboxBitmap = 102;
inline constexpr int kLogoBitmap = 204;
inline constexpr int kBannerBitmap = 205;
inline constexpr int kOfflineIcon = 211;  // view state 1
inline constexpr int kViewIcon = 206;     // view state 2
inline constexpr int kTreeToggleIcon = 209;

inline constexpr long kActionClose = 0;
inline constexpr long kActionApplyAndClose = 1;
inline constexpr long kActionApply = 2;
inline constexpr long kActionToggleTree = 10;
inline constexpr long kRootViewId = 1007;

// Adds the toolbox bitmap, the identification pictures (the banner `bannerHeight` pixels high) and
// the tree's icons under the ids above.
void AddControlPictures(ui::ResourceModule& module, int bannerHeight);

// The view-state document both controls pass to their navigation tree.
extern const char16_t kViewStatesDocument[];

struct NavigationChild {
  long viewId;
  std::u16string label;
};

class CInterfaceEditModel : public CEditModelBase, public IUIEventCallback {
 public:
  CInterfaceEditModel(const ui::ResourceModule& resources, std::u16string rootLabel,
                      std::vector<NavigationChild> children);

  void CreateUserInterface() override;
  bool OnActionEvent(CActionEvent& event) override;
  bool OnComboBoxSetEvent(CComboBoxSetEvent&) override { return false; }
  bool OnTextDataSetEvent(CTextDataSetEvent&) override { return false; }

  const std::u16string& GetDataSetText() const { return dataSet_; }

 protected:
  // Creates and registers the control's views below `parent`.
  virtual void CreateViews(ui::Widget& parent) = 0;
  const ui::ResourceModule& GetResources() const { return resources_; }

 private:
  bool Apply();
  void Cancel();
  void RefreshDataSet();
  void ShowDataSet();
  void CloseFunction();

  const ui::ResourceModule& resources_;
  std::u16string rootLabel_;
  std::vector<NavigationChild> children_;
  std::u16string dataSet_;
};

// Creates a view on `parent` from its template and hands it the controller, its id and the
// services, then registers it. `View` offers SetServices and CreateView.
template <class View>
View& CreateRegisteredView(ui::Widget& parent, const ui::ResourceModule& resources, IUIController& controller,
                           long viewId, const com::ComPtr<IDTMBaseServices>& services) {
  View& view = parent.Add<View>(resources);
  view.CreateView();
  view.SetController(&controller);
  view.SetViewId(viewId);
  view.SetServices(services);
  controller.RegisterView(viewId, &view);
  return view;
}

}  // namespace interfaceui
