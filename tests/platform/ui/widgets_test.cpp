// The widgets a control is made of, driven as a user would drive them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/combo_box.h"
#include "ui/list_view.h"
#include "ui/status_bar.h"
#include "ui/tab_control.h"
#include "ui/tree_view.h"
#include "ui/widget.h"

namespace {

// Drives each widget through the calls that stand for a user (Click, Type, Select, ClickNode,
// SelectTab, ClickRow) and through those that stand for program code (SetText, SetCurSel, SetTab,
// SelectNode), then checks which of them the callbacks report. Most tests put the widget in a
// Panel and work on the reference that Add returns. Callbacks only count or record into locals,
// and lists and tabs are filled before a callback is assigned, so setup never shows in the totals.
TEST(Widget, ClicksReachOnlyEnabledShownWidgets) {
  ui::Panel form;
  auto& frame = form.Add<ui::Panel>(u"frmInfo");
  auto& box = frame.Add<ui::CheckBox>(u"chk");
  int clicks = 0;
  box.onClick = [&] { ++clicks; };
  box.Click();
  EXPECT_TRUE(box.Checked());
  box.SetEnabled(false);
  box.Click();
  box.SetEnabled(true);
  // The box itself is enabled again here, so only its hidden parent can stop the third click. Of
  // the three clicks, just the first one counts.
  frame.SetVisible(false);
  box.Click();
  EXPECT_EQ(clicks, 1);
  // The search goes down through the frame and still finds a box whose parent is hidden.
  EXPECT_EQ(form.FindByName<ui::CheckBox>(u"chk"), &box);
}

TEST(Widget, EditsTakeTypedTextUnlessReadOnly) {
  ui::Panel form;
  auto& edit = form.Add<ui::Edit>();
  int changes = 0;
  edit.onChange = [&] { ++changes; };
  EXPECT_TRUE(edit.Type(u"abc"));
  edit.SetReadOnly(true);
  EXPECT_FALSE(edit.Type(u"x"));
  // Read-only holds back typing, not code: SetText still replaces the text and reports a change.
  // With the accepted Type that makes 2; the refused one adds nothing.
  edit.SetText(u"from code");
  EXPECT_EQ(edit.Text(), u"from code");
  EXPECT_EQ(changes, 2);
}

TEST(Widget, DumpShowsTheVisibleTree) {
  ui::Panel form(u"form");
  form.Add<ui::Button>(u"cmdBack").SetText(u"Back");
  form.Add<ui::Label>(u"hidden").SetVisible(false);
  auto& status = form.Add<ui::StatusBar>(u"bar", 2);
  status.SetPanelText(1, u"Connected");
  // The hidden label leaves no line at all, while an empty second panel still gets its place after
  // the separator.
  EXPECT_EQ(form.Dump(), u"Panel form\n  Button cmdBack \"Back\"\n  StatusBar bar [Connected | ]\n");
}

TEST(ComboBox, SortedListsSelectionAndRefusals) {
  ui::ComboBox sorted(u"", ui::ComboBox::Style::DropDownList, true);
  for (const char16_t* t : {u"NETWORK", u"LOCAL", u"MIDDLE"}) sorted.AddString(t);
  EXPECT_EQ(sorted.Items(), (std::vector<std::u16string>{u"LOCAL", u"MIDDLE", u"NETWORK"}));
  // Indexes refer to the sorted order, so 2 is NETWORK although it was added first.
  EXPECT_EQ(sorted.SetCurSel(2), 2);
  EXPECT_EQ(sorted.Text(), u"NETWORK");
  // An index past the end does not keep the old selection: it clears both the index and the text.
  EXPECT_EQ(sorted.SetCurSel(3), ui::ComboBox::kNone);
  EXPECT_EQ(sorted.CurSel(), ui::ComboBox::kNone);
  EXPECT_EQ(sorted.Text(), u"");

  ui::ComboBox limited;
  limited.SetMaxItems(1);
  EXPECT_EQ(limited.AddString(u"a"), 0);
  EXPECT_EQ(limited.AddString(u"b"), ui::ComboBox::kNone);
}

TEST(ComboBox, UserAndCodeSelectionEvents) {
  ui::Panel form;
  auto& combo = form.Add<ui::ComboBox>();
  combo.AddString(u"Auto");
  combo.AddString(u"Man");
  std::vector<std::string> events;
  combo.onChange = [&] { events.push_back("change"); };
  combo.onClick = [&] { events.push_back("click"); };
  combo.SetCurSel(1);  // as CB_SETCURSEL: silent
  combo.SetListIndex(0);
  EXPECT_TRUE(combo.SelectText(u"Man"));
  combo.SetEnabled(false);
  EXPECT_FALSE(combo.Select(0));
  // SetListIndex and SelectText produce these entries in call order. The Select on the disabled
  // box adds none and leaves "Man" chosen.
  EXPECT_EQ(events, (std::vector<std::string>{"click", "change", "click"}));
  EXPECT_EQ(combo.Text(), u"Man");
}

TEST(TreeView, NodesClicksAndSelectionFromCode) {
  ui::Panel form;
  auto& tree = form.Add<ui::TreeView>();
  ui::ImageList images;
  images.Add(u"Blocks", {u"blocks.ico", 16, 16});
  tree.SetImages(&images);
  auto& root = tree.AddNode(nullptr, u"OnLine Parameterize");
  auto& child = tree.AddNode(&root, u"Blocks");
  child.SetImageKey(u"Blocks");
  child.SetTag(u"Biblio");
  std::vector<std::u16string> clicked;
  tree.onNodeClick = [&](ui::TreeNode& n) { clicked.push_back(n.Text()); };
  tree.SelectNode(&child);
  EXPECT_TRUE(clicked.empty());
  EXPECT_TRUE(tree.ClickNode(u"Blocks"));
  EXPECT_FALSE(tree.ClickNode(u"Missing"));
  EXPECT_EQ(clicked, (std::vector<std::u16string>{u"Blocks"}));
  // Nodes count from one in tree order: the root is 1, its child 2.
  EXPECT_EQ(tree.NodeAt(2), &child);
  EXPECT_EQ(child.Parent(), &root);
  EXPECT_EQ(images.Find(child.ImageKey())->name, u"blocks.ico");
  // Clear drops the nodes and the selection, so root and child are not used past this point.
  tree.Clear();
  EXPECT_EQ(tree.Selected(), nullptr);
  EXPECT_EQ(tree.Count(), 0);
}

TEST(TabControl, UserClicksFireWithThePreviousTabAndCodeDoesNotByDefault) {
  ui::Panel form;
  auto& tabs = form.Add<ui::TabControl>(u"SSTabAI");
  for (const char16_t* c : {u"Basic Settings", u"Alarm/Warning", u"Fail Safe"}) tabs.AddTab(c);
  std::vector<int> previous;
  tabs.onTabClick = [&](int p) { previous.push_back(p); };
  tabs.SetTab(2);
  EXPECT_TRUE(previous.empty());
  EXPECT_TRUE(tabs.Page(2).Shown());
  EXPECT_FALSE(tabs.Page(0).Shown());
  EXPECT_TRUE(tabs.SelectTab(u"Alarm/Warning"));
  tabs.clickOnCodeChange = true;
  tabs.SetTab(0);
  // SetTab(2) was silent, SelectTab then left tab 2, and SetTab(0) left tab 1 with the switch on,
  // which gives {2, 1}.
  EXPECT_EQ(previous, (std::vector<int>{2, 1}));
  EXPECT_FALSE(tabs.SelectTab(7));
}

TEST(StatusBar, PanelsCountFromOne) {
  ui::StatusBar bar(u"StatusBar", 4);
  bar.SetPanelText(4, u"Reading Xmtr Data...");
  bar.Panel(1).icon = {u"connected.ico", 16, 16};
  EXPECT_EQ(bar.PanelText(4), u"Reading Xmtr Data...");
  // With four panels the valid numbers are 1 to 4, so 0 and 5 are the nearest misses on either
  // side.
  EXPECT_THROW(bar.Panel(0), std::out_of_range);
  EXPECT_THROW(bar.Panel(5), std::out_of_range);
}

TEST(ListView, RowsAndSelectionChanges) {
  ui::Panel form;
  auto& list = form.Add<ui::ListView>();
  list.InsertColumn(0, u"Tag", 30);
  list.InsertItem(0, u"A");
  // Position 5 in a list of one row appends, so "B" becomes row 1.
  list.InsertItem(5, u"B");
  list.SetItemText(1, 2, u"7");
  int changes = 0;
  list.onItemChanged = [&] { ++changes; };
  EXPECT_TRUE(list.ClickRow(1));
  // Clicking the row already selected still returns true; false means there is no such row.
  EXPECT_TRUE(list.ClickRow(1));
  EXPECT_FALSE(list.ClickRow(2));
  EXPECT_EQ(list.ItemText(1, 2), u"7");
  EXPECT_EQ(list.ItemText(1, 1), u"");
  list.DeleteAllItems();
  // Read after DeleteAllItems, so the total covers the clicks and the clearing together.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(list.Selected(), -1);
}

}  // namespace
