/*
 * Implements the common part of views built from dialog templates. CreateView looks up the
 * template and creates the dialog, which calls back into OnInitDialog to fill the combo boxes and
 * add the tooltip window. Registered controls are kept by tag; view data is handed to them by that
 * tag, and their states are combined into one view state that goes to the controller when it
 * changes. The controller is optional throughout.
 */
#include "ui/dtmui/application_view_base.h"

#include <algorithm>
#include <stdexcept>

#include "com/text.h"
#include "xml/dom.h"

int InternetExplorerMajorVersion(const std::optional<std::u16string>& version) {
  if (!version || version->empty()) return 0;
  // Without a dot, find answers npos and the whole text is taken: 9.0 and 9 both give 9.
  const std::u16string major = version->substr(0, version->find(u'.'));
  return static_cast<int>(com::ParseDecimalStrict(major, 0, INT32_MAX).value_or(0));
}

// The resources are held by reference and must outlive the view.
CApplicationViewCore::CApplicationViewCore(const ui::ResourceModule& resources, int dialogId)
    : resources_(resources), dialogId_(dialogId) {}

CApplicationViewCore::~CApplicationViewCore() = default;

bool CApplicationViewCore::CreateView() {
  const ui::DialogTemplate* dialog = resources_.Dialog(dialogId_);
  if (!dialog) return false;
  SetVisible(false);
  return Create(*dialog);
}

bool CApplicationViewCore::OnInitDialog() {
  if (const auto* entries = resources_.DialogInit(dialogId_)) ui::ApplyDialogInit(*this, *entries);
  const ui::SystemSettings& settings = Env().settings;
  toolInfoSize_ = settings.commonControlsMajorVersion < 6 ? 44 : 48;
  // Create sets its flag before calling this, so Created() holds on the normal path; the null
  // check keeps a repeated call from adding a second window.
  if (!toolTip_ && Created()) {
    // Balloon tooltips came with version 5 of the browser's common controls.
    toolTip_ = &Add<ui::ToolTip>(InternetExplorerMajorVersion(settings.internetExplorerVersion) >= 5);
    toolTip_->SetVisible(false);
    toolTip_->Activate(true);
  }
  return true;
}

bool CApplicationViewCore::OnHelp(int contextId) {
  if (controller_) controller_->Help(viewId_, contextId);
  return true;
}

void CApplicationViewCore::SetViewData(const std::u16string& document) {
  xml::Document doc;
  if (!doc.LoadXml(document)) return;
  // The registered controls drive the loop: elements with an unknown tag are ignored, and a
  // control without an element is not called.
  for (auto& [tag, control] : controls_) {
    try {
      // The try block sits inside the loop so that one unusable tag does not keep the remaining
      // controls from their data.
      const xml::Node node = doc.SelectSingleNode(u"//ControlData[@tag=" + xml::XPathLiteral(tag) + u"]");
      if (node) control->ShowData(node);
    } catch (const std::invalid_argument&) {
      // A tag that makes no valid expression is skipped.
    }
  }
}

std::u16string CApplicationViewCore::GetListOfControls() const {
  xml::Document doc;
  xml::Node root = doc.CreateRoot(u"ListOfControls");
  root.SetAttribute(u"id", com::FormatDecimal(viewId_));
  for (const auto& [tag, control] : controls_) root.AppendElement(u"Control").SetAttribute(u"tag", tag);
  return doc.Xml();
}

void CApplicationViewCore::RegisterControl(std::unique_ptr<IViewControl> control) {
  if (!control) return;
  const std::u16string tag = control->GetTag();
  // Registering a tag again destroys the control that held it before.
  controls_[tag] = std::move(control);
}

int CApplicationViewCore::UpdateViewState() {
  int highest = 0;
  for (const auto& [tag, control] : controls_) highest = std::max(highest, control->GetState());
  // Indexed by the highest control state: controls in states 1 and 3 have 3 as the highest, which
  // gives view state 1. A state outside 1 to 4 gives 0.
  static constexpr int kViewStateOf[] = {0, 3, 2, 1, 4};
  const int state = highest >= 1 && highest <= 4 ? kViewStateOf[highest] : 0;
  if (state != lastState_) {
    // Recorded even without a controller, so one attached later hears nothing until the state
    // changes again.
    lastState_ = state;
    if (controller_) controller_->ReportViewState(viewId_, state);
  }
  return state;
}

void CApplicationViewCore::AddToolTip(ui::Widget* window, const std::u16string& text) {
  // Before the dialog is created there is no tooltip window, and the widget's own tooltip text is
  // not set either.
  if (!window || !toolTip_) return;
  toolTip_->DelTool(window);
  toolTip_->AddTool(window, text, std::min(toolInfoSize_, 48));
  toolTip_->SetMaxWidth(300);
  window->SetToolTip(text);
}

void CApplicationViewCore::RemoveToolTip(ui::Widget* window) {
  if (!window) return;
  window->SetToolTip({});
  if (toolTip_) toolTip_->DelTool(window);
}
