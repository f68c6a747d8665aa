/*
 * Builds the areas of a control's screen from widgets and keeps lookup tables over them. Button
 * areas map an id to its widget and pass clicks to the callback given at construction. The
 * navigation area keeps three linked things: entries with their tree nodes, the state of each
 * view, and the image of each state. A change to any of them, or to the image mode, ends in
 * RefreshImage, which works out the node's image key again. Widgets are held by plain pointer or
 * reference, so the panels and the tree must outlive the areas.
 */
#include "ui/dtmui/areas.h"

#include "com/text.h"
#include "xml/dom.h"

CIdentificationArea::CIdentificationArea(ui::Panel& panel) : panel_(panel) {
  pictures_[0] = &panel.Add<ui::Picture>(u"picture1");
  pictures_[1] = &panel.Add<ui::Picture>(u"picture2");
  for (int id : {kIdentificationLine1, kIdentificationLine2, kIdentificationLine3})
    panel.Add<ui::Label>().SetId(id);
}

// Any value other than 2 means the first picture, so the index stays inside the two-element array.
ui::Picture& CIdentificationArea::PictureAt(int which) const {
  return *pictures_[which == 2 ? 1 : 0];
}

void CIdentificationArea::SetPicture(int which, const ui::Image& image) {
  PictureAt(which).SetImage(image);
}

ui::Image CIdentificationArea::GetPicture(int which) const {
  return PictureAt(which).GetImage();
}

void CIdentificationArea::SetText(int line, const std::u16string& text) {
  if (ui::Widget* w = panel_.FindById(line == 2 ? kIdentificationLine2 : kIdentificationLine1))
    w->SetText(text);
}

std::u16string CIdentificationArea::GetText(int line) const {
  const ui::Widget* w = panel_.FindById(line == 2 ? kIdentificationLine2 : kIdentificationLine1);
  return w ? w->Text() : std::u16string();
}

ui::Widget* CButtonArea::Button(long id) const {
  const auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

// A repeated id makes the map point to the newer button; nothing here takes the older one off the
// panel.
void CButtonArea::Keep(long id, ui::Widget& button, const std::u16string& text) {
  button.SetId(static_cast<int>(id));
  button.SetText(text);
  buttons_[id] = &button;
}

void CToolbarArea::AddButton(long id, const ui::Image& icon, int kind, const std::u16string& toolTip) {
  if (kind == kToolbarPush) {
    auto& button = panel_.Add<ui::Button>();
    button.onClick = [this, id] { Fire(id, 2); };
    Keep(id, button, icon.name);
  } else {
    auto& check = panel_.Add<ui::CheckBox>();
    // Only kind 0 starts checked; any other kind that is not a push button starts unchecked.
    check.SetChecked(kind == kToolbarCheckedCheck);
    // The click has toggled the button already: 1 when it just became unchecked, 0 when checked.
    check.onClick = [this, id, &check] { Fire(id, check.Checked() ? 0 : 1); };
    Keep(id, check, icon.name);
  }
  // The lookup cannot give null, because both branches have just filed a widget under this id.
  Button(id)->SetToolTip(toolTip);
}

void CActionArea::AddButton(long id, const std::u16string& text, long) {
  auto& button = panel_.Add<ui::Button>();
  button.onClick = [this, id] { Fire(id, 2); };
  Keep(id, button, text);
}

CNavigationArea::CNavigationArea(ui::TreeView& tree) : tree_(tree) {
  ResetStateImages();
}

CNavigationEntry* CNavigationArea::AddEntry(long viewId, const std::u16string& label,
                                            CNavigationEntry* parent, int) {
  auto entry = std::make_unique<CNavigationEntry>();
  entry->viewId = viewId;
  entry->node = &tree_.AddNode(parent ? parent->node : nullptr, label);
  // The controller reads this number back from a clicked node to know which view to show.
  entry->node->SetData(viewId);
  RefreshImage(*entry);
  // Entries are allocated one by one, so the pointers handed out stay valid when the vector grows.
  entries_.push_back(std::move(entry));
  return entries_.back().get();
}

// Every entry pointer given out earlier is invalid after this. The view states stay, so an entry
// added again under the same id shows its last state.
void CNavigationArea::RemoveAll() {
  tree_.Clear();
  entries_.clear();
}

CNavigationEntry* CNavigationArea::FindEntry(long viewId) const {
  for (const auto& e : entries_)
    if (e->viewId == viewId) return e.get();
  return nullptr;
}

void CNavigationArea::SetImageMode(int mode) {
  imageMode_ = mode;
  for (auto& e : entries_) RefreshImage(*e);
}

// Drops replaced images too, also those set for states outside 0 to 4.
void CNavigationArea::ResetStateImages() {
  stateImages_.clear();
  for (int state = 0; state <= 4; ++state)
    stateImages_[state] = ui::Image{u"viewstate" + com::FormatDecimal(state), 16, 16};
  for (auto& e : entries_) RefreshImage(*e);
}

void CNavigationArea::SetStateImage(int state, const ui::Image& image) {
  stateImages_[state] = image;
  for (auto& e : entries_) RefreshImage(*e);
}

ui::Image CNavigationArea::GetStateImage(int state) const {
  const auto it = stateImages_.find(state);
  return it == stateImages_.end() ? ui::Image{} : it->second;
}

// Views the document does not name keep their state, and an element with an unusable id or state
// is skipped without stopping the rest.
bool CNavigationArea::SetViewStates(const std::u16string& document) {
  xml::Document doc;
  if (!doc.LoadXml(document)) return false;
  for (const xml::Node& view : doc.SelectNodes(u"//ApplicationView")) {
    const auto id = com::ParseDecimalStrict(view.GetAttribute(u"viewID").value_or(u""), INT32_MIN, INT32_MAX);
    const auto state = com::ParseDecimalStrict(view.GetAttribute(u"state").value_or(u""), 0, 4);
    if (id && state) SetViewState(static_cast<long>(*id), static_cast<int>(*state));
  }
  return true;
}

// The state is stored even when no entry has this id yet; AddEntry picks it up later.
void CNavigationArea::SetViewState(long viewId, int state) {
  viewStates_[viewId] = state;
  if (CNavigationEntry* e = FindEntry(viewId)) RefreshImage(*e);
}

int CNavigationArea::GetViewState(long viewId) const {
  const auto it = viewStates_.find(viewId);
  return it == viewStates_.end() ? 0 : it->second;
}

// In mode 1, a view in state 3 gets the key "viewstate3" unless that image was replaced. A view
// without a stored state counts as 0.
void CNavigationArea::RefreshImage(CNavigationEntry& entry) {
  if (imageMode_ != 1) {
    entry.node->SetImageKey({});
    return;
  }
  entry.node->SetImageKey(GetStateImage(GetViewState(entry.viewId)).name);
}
