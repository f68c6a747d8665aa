// Dialogs made from templates, their combo lists and the view base of the DTM user interface.
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include "com/text.h"
#include "ui/dtmui/application_view_base.h"
#include "ui/dtmui/ui_controller.h"

namespace {

// The tests rely on these ids: combo box 10 keeps insertion order, 11 sorts, 12 is the button and
// 13 the read-only edit. The leading 301 has to match the template argument of TestView, which
// finds its dialog in the fixture's resources by that number.
ui::DialogTemplate Template() {
  return {301,
          100,
          50,
          u"MS Shell Dlg",
          8,
          {{10, ui::ControlKind::ComboBox, u"", {}, ui::kStyleDropDownList},
           {11, ui::ControlKind::ComboBox, u"", {}, ui::kStyleDropDownList | ui::kStyleSorted},
           {12, ui::ControlKind::Button, u"Go", {}, 0},
           {13, ui::ControlKind::Edit, u"", {}, ui::kStyleReadOnly}}};
}

// Stores commands as (code, id) pairs in order of arrival; a button click comes in as code 0.
class RecordingDialog : public ui::Dialog {
 public:
  std::vector<std::pair<int, int>> commands;

 protected:
  bool OnCommand(int code, int id) override {
    commands.emplace_back(code, id);
    return true;
  }
};

TEST(Dialog, ControlsFromTheTemplateSendCommands) {
  RecordingDialog dialog;
  ASSERT_TRUE(dialog.Create(Template()));
  // A dialog can be created once; a second call is refused and the controls made by the first stay
  // usable.
  EXPECT_FALSE(dialog.Create(Template()));
  dialog.Item(12)->Click();
  EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{0, 12}}));
  EXPECT_TRUE(dialog.Item<ui::Edit>(13)->ReadOnly());
  EXPECT_TRUE(dialog.Item<ui::ComboBox>(11)->Sorted());
}

TEST(Dialog, InitialisationListsFillInOrderUntilARefusal) {
  ui::Dialog dialog;
  dialog.Create(Template());
  // With room for one item, list 11 takes "B" and refuses "A". Filling stops there, so "never"
  // does not reach list 10, and the result is the number applied: three for list 10 plus one for
  // list 11, which makes 4.
  dialog.Item<ui::ComboBox>(11)->SetMaxItems(1);
  const std::vector<ui::DialogInitEntry> entries = {
      {10, ui::kCbAddString, "COM2"}, {10, ui::kCbeInsertItem, "COM1"}, {10, ui::kCbAddString, "\xB0"},
      {11, ui::kCbAddString, "B"},    {11, ui::kCbAddString, "A"},      {10, ui::kCbAddString, "never"}};
  EXPECT_EQ(ui::ApplyDialogInit(dialog, entries), 4);
  // List 10 is unsorted, so COM2 stays ahead of COM1, and the single byte 0xB0 has become the
  // character U+00B0.
  EXPECT_EQ(dialog.Item<ui::ComboBox>(10)->Items(),
            (std::vector<std::u16string>{u"COM2", u"COM1", u"\u00B0"}));
  // An entry for a control the dialog does not have is a refusal as well, here before anything is
  // applied.
  EXPECT_EQ(ui::ApplyDialogInit(dialog, {{99, ui::kCbAddString, "x"}}), 0);
}

// A base-library control for the view base: shows the value of its tag.
class TagControl : public IViewControl {
 public:
  // The control borrows the pointer, so the string has to be alive whenever ShowData runs.
  TagControl(std::u16string tag, int state, std::u16string* shown)
      : tag_(std::move(tag)), state_(state), shown_(shown) {}
  std::u16string GetTag() const override { return tag_; }
  int GetState() const override { return state_; }
  void ShowData(const xml::Node& node) override { *shown_ = node.GetAttribute(u"value").value_or(u""); }

 private:
  std::u16string tag_;
  int state_;
  std::u16string* shown_;
};

class TestView : public CApplicationViewBase<TestView, 301> {
 public:
  using CApplicationViewBase::CApplicationViewBase;
};

class ViewBaseTest : public ::testing::Test {
 protected:
  ViewBaseTest() : controller(window) { resources.AddDialog(Template()); }
  // Adds a further view on each call, always with id 4, so a test that calls it repeatedly shares
  // one navigation state among its views.
  TestView& MakeView() {
    auto& view = controller.GetViewWindow().Add<TestView>(resources);
    EXPECT_TRUE(view.CreateView());
    view.SetController(&controller);
    view.SetViewId(4);
    return view;
  }
  ui::ResourceModule resources;
  // Declared before the controller, which is constructed from it.
  ui::Panel window;
  CUIController controller;
};

TEST_F(ViewBaseTest, BalloonTooltipsFromBrowserVersionFive) {
  // The leading number decides, compared as a number: "11.0.9600" counts as 11, although as text
  // it would sort before "5". Text that does not start with a digit gives no balloon.
  const std::pair<std::optional<std::u16string>, bool> cases[] = {
      {u"4.72.3110", false}, {u"5.0", true},        {u"6", true},   {u"11.0.9600", true},
      {u"", false},          {std::nullopt, false}, {u".5", false}, {u"x.1", false}};
  for (const auto& [version, balloon] : cases) {
    // Set before the view is made, because the tooltip window already exists when MakeView
    // returns.
    window.Env().settings.internetExplorerVersion = version;
    auto& view = MakeView();
    ASSERT_NE(view.GetToolTipWindow(), nullptr);
    EXPECT_EQ(view.GetToolTipWindow()->Balloon(), balloon) << Narrow(version.value_or(u"<missing>"));
    EXPECT_TRUE(view.GetToolTipWindow()->Active());
  }
}

TEST_F(ViewBaseTest, ToolInformationSizeFollowsTheCommonControls) {
  window.Env().settings.commonControlsMajorVersion = 5;
  auto& old = MakeView();
  EXPECT_EQ(old.GetToolInfoSize(), 44);
  window.Env().settings.commonControlsMajorVersion = 6;
  auto& view = MakeView();
  EXPECT_EQ(view.GetToolInfoSize(), 48);
  view.AddToolTip(view.Item(12), u"Write the values");
  EXPECT_EQ(view.GetToolTipWindow()->ToolText(view.Item(12)), u"Write the values");
  EXPECT_EQ(view.GetToolTipWindow()->MaxWidth(), 300);
  view.RemoveToolTip(view.Item(12));
  EXPECT_FALSE(view.GetToolTipWindow()->ToolText(view.Item(12)));
  // A null control has to be tolerated; returning normally is the whole check.
  view.AddToolTip(nullptr, u"ignored");
}

TEST_F(ViewBaseTest, ViewDataReachesRegisteredControlsByTag) {
  auto& view = MakeView();
  view.SetViewData(u"<ViewData><ControlData tag='A' value='1'/></ViewData>");  // no control: nothing
  EXPECT_EQ(view.GetListOfControls(), u"<ListOfControls id=\"4\"/>");
  // The dashes would remain if a control were not reached.
  std::u16string shownA = u"-", shownQuote = u"-";
  view.RegisterControl(std::make_unique<TagControl>(u"A", 2, &shownA));
  // The apostrophe in the tag would break a lookup that simply put the tag between single quotes
  // in a path.
  view.RegisterControl(std::make_unique<TagControl>(u"it's", 1, &shownQuote));
  view.SetViewData(
      u"<ViewData><ControlData tag='A' value='12'/><ControlData tag=\"it's\" value='q'/></ViewData>");
  EXPECT_EQ(shownA, u"12");
  EXPECT_EQ(shownQuote, u"q");
  // A document that does not parse leaves the shown values as they were.
  view.SetViewData(u"<broken");
  EXPECT_EQ(shownA, u"12");
  EXPECT_EQ(view.GetListOfControls(),
            u"<ListOfControls id=\"4\"><Control tag=\"A\"/><Control tag=\"it's\"/></ListOfControls>");
}

TEST_F(ViewBaseTest, ViewStateMapsTheHighestControlState) {
  // Pairs of control state and resulting view state: 1 and 3 swap, 2 and 4 stay. A view without
  // controls reports 0. Each view here has a single control, whose state is therefore the highest.
  const std::pair<int, int> cases[] = {{1, 3}, {2, 2}, {3, 1}, {4, 4}};
  for (const auto& [controlState, viewState] : cases) {
    auto& view = MakeView();
    std::u16string shown;
    EXPECT_EQ(view.UpdateViewState(), 0);
    view.RegisterControl(std::make_unique<TagControl>(u"T", controlState, &shown));
    EXPECT_EQ(view.UpdateViewState(), viewState);
    // UpdateViewState also passes its result on to the navigation area, under the view's id.
    EXPECT_EQ(controller.GetNavigationArea().GetViewState(4), viewState);
  }
}

TEST_F(ViewBaseTest, HelpGoesToTheController) {
  auto& view = MakeView();
  EXPECT_TRUE(view.SendHelp(77));
  ASSERT_EQ(controller.HelpRequests().size(), 1u);
  EXPECT_EQ(controller.HelpRequests()[0].viewId, 4);
  EXPECT_EQ(controller.HelpRequests()[0].contextId, 77);
}

TEST_F(ViewBaseTest, NavigationShowsViewStateImages) {
  CNavigationArea& nav = controller.GetNavigationArea();
  CNavigationEntry* root = nav.AddEntry(1007, u"Root", nullptr);
  nav.AddEntry(1, u"Child", root);
  nav.SetImageMode(1);
  nav.SetStateImage(2, {u"icon 206", 16, 16});
  // Only entry 1 is named, so it gets the image set for state 2, while the root keeps the key for
  // state 0. The unclosed document after it is refused and must not disturb either.
  EXPECT_TRUE(nav.SetViewStates(u"<ViewStates><ApplicationView viewID='1' state='2'/></ViewStates>"));
  EXPECT_FALSE(nav.SetViewStates(u"<ViewStates>"));
  EXPECT_EQ(nav.FindEntry(1)->node->ImageKey(), u"icon 206");
  EXPECT_EQ(nav.FindEntry(1007)->node->ImageKey(), u"viewstate0");
  nav.RemoveAll();
  EXPECT_EQ(nav.FindEntry(1), nullptr);
}

}  // namespace
