/*
 * Fills the control's window and answers its buttons. CreateUserInterface has the derived class
 * create its views, then sets up the identification, toolbar, action and navigation areas from the
 * resources and labels given at construction. OnActionEvent turns button ids into steps that write
 * named items through m_services; after an apply the data set is read back into dataSet_ and shown
 * in the active view. m_controller is used unchecked, so it must be set before CreateUserInterface
 * runs.
 */
#include "interfaceui/common/interface_edit_model.h"

#include "interfaceui/common/item_text.h"

namespace interfaceui {

// Gives the root entry 1007 state 1 and the views 1, 3 and 4 state 2. The state number selects the
// image set with SetStateImage, so the root shows the offline icon and the others the view icon.
const char16_t kViewStatesDocument[] =
    u"<?xml version='1.0' encoding='iso-8859-1'?><ViewStates>   <ApplicationView viewID='1007' state='1'/>   "
    u"<ApplicationView viewID='1' state='2'/>   <ApplicationView viewID='3' state='2'/>   <ApplicationView "
    u"viewID='4' state='2'/></ViewStates>";

void AddControlPictures(ui::ResourceModule& module, int bannerHeight) {
  module.AddImage(kToolboxBitmap, {u"bitmap 102", 16, 16});
  module.AddImage(kLogoBitmap, {u"bitmap 204", 302, 75});
  module.AddImage(kBannerBitmap, {u"bitmap 205", 1329, bannerHeight});
  module.AddImage(kTreeToggleIcon, {u"icon 209", 16, 16});
  module.AddImage(kOfflineIcon, {u"icon 211", 32, 32});
  module.AddImage(kViewIcon, {u"icon 206", 32, 32});
}

namespace {
// Levels that see the navigation; every other level, the empty one included, is an observer's.
bool SeesNavigation(const std::u16string& level) {
  // The comparison is exact, so "Operator" with a capital letter counts as an observer.
  return level == u"planningEngineer" || level == u"operator" || level == u"maintenance";
}
}  // namespace

// Keeps only a reference to `resources`, so the module must outlive the model.
CInterfaceEditModel::CInterfaceEditModel(const ui::ResourceModule& resources, std::u16string rootLabel,
                                         std::vector<NavigationChild> children)
    : resources_(resources), rootLabel_(std::move(rootLabel)), children_(std::move(children)) {}

void CInterfaceEditModel::CreateUserInterface() {
  IUIController& controller = *m_controller;
  CreateViews(controller.GetViewWindow());
  controller.SetNavigationSplitterPos(200);

  CIdentificationArea& identification = controller.GetIdentificationArea();
  identification.SetPicture(1, resources_.LoadImage(kLogoBitmap));
  identification.SetPicture(2, resources_.LoadImage(kBannerBitmap));
  identification.SetText(1, {});
  identification.SetText(2, {});

  controller.GetToolbarArea().AddButton(kActionToggleTree, resources_.LoadImage(kTreeToggleIcon, 16, 16),
                                        kToolbarCheckedCheck, u"Show/Hide navigation tree");
  controller.HideToolbar(1);
  controller.GetActionArea().AddButton(kActionClose, u"Close", 0);

  CNavigationArea& navigation = controller.GetNavigationArea();
  CNavigationEntry* root = navigation.AddEntry(kRootViewId, rootLabel_, nullptr);
  for (const NavigationChild& child : children_) navigation.AddEntry(child.viewId, child.label, root);
  navigation.SetImageMode(1);
  navigation.ResetStateImages();
  navigation.SetStateImage(1, resources_.LoadImage(kOfflineIcon, 16, 16));
  navigation.SetStateImage(2, resources_.LoadImage(kViewIcon, 16, 16));
  navigation.SetViewStates(kViewStatesDocument);

  // The views are created for every level; an observer only gets an emptied navigation tree.
  if (!SeesNavigation(controller.GetUserLevel())) navigation.RemoveAll();
}

bool CInterfaceEditModel::OnActionEvent(CActionEvent& event) {
  switch (event.GetId()) {
    case kActionClose:
      Cancel();
      return true;
    case kActionApply:
      Apply();
      return true;
    case kActionApplyAndClose:
      if (Apply()) CloseFunction();
      return true;
    case kActionToggleTree:
      // State 0 asks for the pane to be shown, any other state for it to be hidden.
      m_controller->ShowNavigationPane(event.GetState() == 0);
      return true;
    default:
      return false;
  }
}

// Returns false only without services, in which case kActionApplyAndClose does not go on to close
// the function.
bool CInterfaceEditModel::Apply() {
  if (!m_services) return false;
  VARIANT_BOOL result = VARIANT_FALSE;
  m_services->SetItem(u"ApplyChanges", com::Variant(), &result);
  RefreshDataSet();
  return true;
}

void CInterfaceEditModel::Cancel() {
  if (m_services) {
    VARIANT_BOOL result = VARIANT_FALSE;
    m_services->SetItem(u"CancelChanges", com::Variant(), &result);
  }
  CloseFunction();
}

// Uses m_services unchecked; its caller Apply has already tested it. An empty text, like a failed
// read, leaves dataSet_ and the view as they were.
void CInterfaceEditModel::RefreshDataSet() {
  com::Variant value;
  // A failed read keeps the text shown before.
  if (FAILED(m_services->GetItem(u"CompleteDataSet", &value))) return;
  const std::u16string text = VariantText(value);
  if (text.empty()) return;
  dataSet_ = text;
  ShowDataSet();
}

void CInterfaceEditModel::ShowDataSet() {
  IApplicationView* view = m_controller->GetView(m_controller->GetActiveViewId());
  // With no view under the active id the text just stays in dataSet_.
  if (view && !dataSet_.empty()) view->SetViewData(dataSet_);
}

void CInterfaceEditModel::CloseFunction() {
  // The request is closed by its invoke id, so without one nothing is sent.
  if (m_services && !m_invokeId.empty()) m_services->CloseRequest(m_invokeId);
}

}  // namespace interfaceui
