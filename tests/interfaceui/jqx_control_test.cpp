// The JQX control against the stand-in interface DTM, through its simulated widgets.
#include <gtest/gtest.h>

#include <algorithm>

#include "com/registry.h"
#include "com/text.h"
#include "interfaceui/jqx/atl_jqx.h"
#include "interfaceui/jqx/views.h"
#include "interfaceui/stand_in_dtm.h"

namespace {

using interfaceui_test::BusInformation;
using interfaceui_test::LinkedDtm;
using interfaceui_test::StandInDtm;
using Log = std::vector<std::u16string>;

class JqxControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dtm = com::ComPtr<StandInDtm>(new StandInDtm());
    dtm->items = interfaceui_test::MasterSettings();
    control = com::ComPtr<jqxgui::CATLJQX>(new jqxgui::CATLJQX());
  }
  // Runs Init with the given DTM, or with the fixture's own when which is null. The user level
  // goes in first because Init builds the navigation from it, and items the views show must be in
  // dtm->items before this call. The log is cleared at the end, so a test sees just the calls its
  // own steps cause; a test about Init itself calls Init directly.
  void Open(fdt::IDtm* which = nullptr, const std::u16string& level = u"planningEngineer") {
    control->Window().Env().settings.userLevel = level;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(control->Init(u"inv1", which ? which : dtm.get(), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    dtm->log.clear();
  }
  // Fetches a view by the id the controller knows it under: 1 is the master configuration, 3 the
  // DTM address list, 4 the slave address. The id and the View type must belong together, as the
  // cast checks the real type.
  template <class View>
  View& ViewOf(long id) {
    auto* view = dynamic_cast<View*>(control->Controller().GetView(id));
    EXPECT_NE(view, nullptr);
    return *view;
  }
  ui::ComboBox& Combo(ui::Dialog& view, int id) { return *view.Item<ui::ComboBox>(id); }
  // Fires an action by its id as the controller would get it, and returns whether it was handled.
  // The state matters for the toggle, action 10, where 2 hides the tree and 0 shows it.
  bool Action(long id, long state = 2) { return control->Controller().FireAction(id, state); }

  com::ComPtr<StandInDtm> dtm;
  com::ComPtr<jqxgui::CATLJQX> control;
};

// Calls Init itself instead of Open, because Open would clear the Register entry that has to be
// the first thing the DTM hears.
TEST_F(JqxControlTest, InitRegistersAndBuildsTheScreen) {
  control->Window().Env().settings.userLevel = u"operator";
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(control->Init(u"inv1", dtm.get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(dtm->log.front(), u"Register JQXDTMGUI.ATLJQX inv1");
  CUIController& c = control->Controller();
  std::vector<std::u16string> labels;
  for (auto* node : c.GetNavigationArea().Tree().Nodes()) labels.push_back(node->Text());
  EXPECT_EQ(labels,
            (Log{u"KDT20-P OffLine", u"Master Configuration", u"Set DTM Address", u"Set Slave Address"}));
  EXPECT_EQ(c.GetNavigationArea().Tree().Selected()->Text(), u"KDT20-P OffLine");
  EXPECT_EQ(c.GetNavigationArea().Tree().NodeAt(2)->ImageKey(), u"icon 206");
  EXPECT_EQ(c.GetNavigationArea().Tree().NodeAt(1)->ImageKey(), u"icon 211");
  EXPECT_EQ(c.GetNavigationSplitterPos(), 200);
  EXPECT_FALSE(c.ToolbarVisible());
  EXPECT_NE(c.GetToolbarArea().Button(10), nullptr);
  EXPECT_EQ(c.GetActionArea().Button(0)->Text(), u"Close");
  EXPECT_EQ(c.GetIdentificationArea().GetPicture(2).name, u"bitmap 205");
  // The root has no view: nothing shows until a child is clicked.
  EXPECT_EQ(c.GetActiveViewId(), 0);
  // Clicking is by label: the fourth node leads to view 4, and the configuration view, though
  // already built, stays hidden.
  ASSERT_TRUE(c.GetNavigationArea().Tree().ClickNode(u"Set Slave Address"));
  EXPECT_EQ(c.GetActiveViewId(), 4);
  EXPECT_TRUE(ViewOf<jqxgui::CJQXChangeAddDevice>(4).Shown());
  EXPECT_FALSE(ViewOf<jqxgui::CJQXConfigMasterInterface>(1).Shown());
}

// The level is compared as written, so an unknown, empty or observer level gets an empty tree. The
// count of 4 for the others includes the root node.
TEST_F(JqxControlTest, OnlyTheKnownLevelsSeeTheNavigation) {
  const std::pair<std::u16string, int> cases[] = {
      {u"planningEngineer", 4}, {u"operator", 4}, {u"maintenance", 4}, {u"observer", 0},
      {u"Observer", 0},         {u"", 0},         {u"guest", 0}};
  for (const auto& [level, entries] : cases) {
    // A new pair for the next level: the tree is built during Init, so a level set on a control
    // already open would not show its effect here.
    SetUp();
    Open(nullptr, level);
    EXPECT_EQ(control->Controller().GetNavigationArea().Tree().Count(), entries) << Narrow(level);
  }
}

// Action 0 cancels and action 1 applies, and both then ask the DTM to close. On apply the data set
// is read back before the close request, while the DTM is still in use. Action 3 is unknown: it
// returns false and leaves no trace in the log.
TEST_F(JqxControlTest, ActionsReachTheDtmInOrder) {
  Open();
  EXPECT_TRUE(Action(0));
  EXPECT_EQ(dtm->log, (Log{u"SetItem CancelChanges", u"CloseRequest inv1"}));
  dtm->log.clear();
  EXPECT_TRUE(Action(1));
  EXPECT_EQ(dtm->log, (Log{u"SetItem ApplyChanges", u"GetItem CompleteDataSet", u"CloseRequest inv1"}));
  dtm->log.clear();
  EXPECT_FALSE(Action(3));
  EXPECT_TRUE(dtm->log.empty());
}

// Action 2 applies and takes over the DTM's CompleteDataSet. An empty answer must not wipe the
// data set held from the apply before.
TEST_F(JqxControlTest, ApplyKeepsTheLastNonEmptyDataSet) {
  Open();
  dtm->items[u"CompleteDataSet"] = u"<ViewData><ControlData tag='A' value='1'/></ViewData>";
  Action(2);
  EXPECT_EQ(control->GetEditModel().GetDataSetText(), dtm->items[u"CompleteDataSet"]);
  // A copy, taken before the second apply, so the later comparison is with the old text and not
  // with whatever the model holds by then.
  const std::u16string kept = control->GetEditModel().GetDataSetText();
  dtm->items[u"CompleteDataSet"] = u"";
  Action(2);
  EXPECT_EQ(control->GetEditModel().GetDataSetText(), kept);
}

// A DTM without the services must not break the control: both closing actions still count as
// handled, the port list stays without a selection, and the configure command is accepted with
// nowhere to send its items.
TEST_F(JqxControlTest, WithoutServicesNothingReachesTheDtm) {
  com::ComPtr<interfaceui_test::BareDtm> bare(new interfaceui_test::BareDtm());
  Open(bare.get());
  EXPECT_TRUE(Action(0));
  EXPECT_TRUE(Action(1));
  auto& config = ViewOf<jqxgui::CJQXConfigMasterInterface>(1);
  EXPECT_EQ(Combo(config, jqxgui::kSerialPortCombo).CurSel(), -1);
  config.SendCommand(0, jqxgui::kConfigureButton);
  EXPECT_TRUE(dtm->log.empty());
}

// Covers both ways to the same switch: the action fired with a state, and the toolbar button whose
// clicks alternate between hiding and showing.
TEST_F(JqxControlTest, ToggleButtonHidesAndShowsTheTree) {
  Open();
  CUIController& c = control->Controller();
  EXPECT_TRUE(Action(10, 2));
  EXPECT_FALSE(c.NavigationPaneShown());
  EXPECT_TRUE(Action(10, 0));
  EXPECT_TRUE(c.NavigationPaneShown());
  // The check-style button itself: unchecking sends 1 (hide), checking 0 (show).
  c.HideToolbar(0);
  // The tree is showing at this point, so the button starts out checked and the first click
  // unchecks it.
  c.GetToolbarArea().Button(10)->Click();
  EXPECT_FALSE(c.NavigationPaneShown());
  c.GetToolbarArea().Button(10)->Click();
  EXPECT_TRUE(c.NavigationPaneShown());
}

// List positions count from 0 while port names count from 1: index 99 is COM100, and a SERIAL_PORT
// of 4 shows as COM5. In the mode list 0 is LOCAL and 1 is NETWORK. The edits show the item text
// as it comes.
TEST_F(JqxControlTest, ConfigurationViewShowsTheItems) {
  Open();
  auto& view = ViewOf<jqxgui::CJQXConfigMasterInterface>(1);
  EXPECT_EQ(Combo(view, jqxgui::kSerialPortCombo).Count(), 100);
  EXPECT_EQ(Combo(view, jqxgui::kSerialPortCombo).ItemText(99), u"COM100");
  EXPECT_EQ(Combo(view, jqxgui::kModeCombo).Items(), (Log{u"LOCAL", u"NETWORK"}));
  EXPECT_EQ(Combo(view, jqxgui::kSerialPortCombo).Text(), u"COM5");
  EXPECT_EQ(Combo(view, jqxgui::kModeCombo).Text(), u"NETWORK");
  EXPECT_EQ(view.ItemText(jqxgui::kAddressEdit), u"2");
  EXPECT_EQ(view.ItemText(jqxgui::kSlotTimeEdit), u"3000");
  EXPECT_EQ(view.ItemText(jqxgui::kConnectTimeEdit), u"30000");
}

// One bad item must not spoil its neighbours. The control whose item cannot be used stays without
// a selection, the rest of the view fills as usual, and configuring then leaves out the item that
// has no selection instead of sending a made-up value.
TEST_F(JqxControlTest, AnItemTheDtmCannotGiveLeavesOnlyItsOwnControlEmpty) {
  struct Case {
    std::u16string port, mode;
    int portSel, modeSel;
  };
  // Port values must be whole numbers from 0 to 99 and modes 0 or 1. So "100" is one past COM100,
  // "3x" is refused as a whole and not read as 3, and mode "2" lies past NETWORK.
  const Case cases[] = {{u"100", u"0", -1, 0}, {u"-1", u"0", -1, 0}, {u"", u"0", -1, 0},
                        {u"3x", u"0", -1, 0},  {u"4", u"N", 4, -1},  {u"4", u"2", 4, -1}};
  for (const Case& k : cases) {
    SetUp();
    // Set between SetUp, which installs fresh master settings, and Open, which makes the views
    // read them.
    dtm->items[u"SERIAL_PORT"] = k.port;
    dtm->items[u"INTERFACE"] = k.mode;
    Open();
    auto& view = ViewOf<jqxgui::CJQXConfigMasterInterface>(1);
    EXPECT_EQ(Combo(view, jqxgui::kSerialPortCombo).CurSel(), k.portSel) << Narrow(k.port);
    EXPECT_EQ(Combo(view, jqxgui::kModeCombo).CurSel(), k.modeSel) << Narrow(k.port);
    EXPECT_EQ(view.ItemText(jqxgui::kAddressEdit), u"2") << Narrow(k.port);
    EXPECT_EQ(view.ItemText(jqxgui::kConnectTimeEdit), u"30000") << Narrow(k.port);
    // "Configure" unchanged sends what was shown and nothing for the empty list; the address is
    // looked up among the DTMs below the channel first.
    view.SendCommand(0, jqxgui::kConfigureButton);
    // For port "100" and mode "0" the log is the look-up, INTERFACE=0, then address, slot time and
    // connect time; with port "4" and mode "N" it has SERIAL_PORT=4 in place of the mode.
    Log expected{u"Refresh Profibus Channel 036D1499-387B-11D4-86E1-00E0987270B9"};
    if (k.portSel >= 0) expected.push_back(u"SetItem SERIAL_PORT=" + com::FormatDecimal(k.portSel));
    if (k.modeSel >= 0) expected.push_back(u"SetItem INTERFACE=" + com::FormatDecimal(k.modeSel));
    expected.insert(expected.end(),
                    {u"SetItem JQXADDRESS=2", u"SetItem SLOTTIME=3000", u"SetItem CONNECTTIME=30000"});
    EXPECT_EQ(dtm->log, expected) << Narrow(k.port);
  }
}

// With no items the view opens blank, and a blank view sends nothing. The look-up of the address
// is missing as well, since there is no address to look up.
TEST_F(JqxControlTest, ConfigureSendsOnlyItemsThatHoldAValue) {
  dtm->items.clear();
  Open();
  auto& view = ViewOf<jqxgui::CJQXConfigMasterInterface>(1);
  view.SendCommand(0, jqxgui::kConfigureButton);
  EXPECT_TRUE(dtm->log.empty());
  // From here the test goes the user's way, through the tree and a click on the button;
  // SendCommand above hands the command straight to the view without showing it first.
  control->Controller().GetNavigationArea().Tree().ClickNode(u"Master Configuration");
  Combo(view, jqxgui::kSerialPortCombo).SelectText(u"COM2");
  Combo(view, jqxgui::kModeCombo).SelectText(u"LOCAL");
  view.Item<ui::Edit>(jqxgui::kSlotTimeEdit)->Type(u"2500");
  view.Item(jqxgui::kConfigureButton)->Click();
  // COM2 is index 1 and LOCAL index 0. Address and connect time are still blank, so neither they
  // nor the look-up appear.
  EXPECT_EQ(dtm->log, (Log{u"SetItem SERIAL_PORT=1", u"SetItem INTERFACE=0", u"SetItem SLOTTIME=2500"}));

  // A typed time that is no whole number sends nothing and says which item.
  for (const char16_t* typed : {u"abc", u"-3", u"1.5", u" 7"}) {
    dtm->log.clear();
    view.Item<ui::Edit>(jqxgui::kSlotTimeEdit)->Type(typed);
    view.Item(jqxgui::kConfigureButton)->Click();
    // COM2 and LOCAL are still selected and valid, yet they are not sent either: the whole view is
    // checked before the first SetItem, so a refused time cannot leave the DTM half configured.
    EXPECT_TRUE(dtm->log.empty()) << Narrow(typed);
    ASSERT_FALSE(control->Window().Env().messageBoxes.Shown().empty());
    EXPECT_EQ(control->Window().Env().messageBoxes.Shown().back().text,
              u"Slot time: \"" + std::u16string(typed) + u"\" is no whole number.");
  }
}

// A time goes to the DTM as plain digits, as the address beside it; a time beyond the largest the DTM
// takes is named as too large.
TEST_F(JqxControlTest, TheTimesAreTakenOnlyAsPlainDigitsUpTo2147483647) {
  // One text for a time edit; the refusal is the end of the message, after the label and the
  // quoted text.
  struct Case {
    const char16_t* typed;
    const char16_t* refusal;  // nullptr: sent
  };
  // The limit 2147483647 is 2^31 - 1, the largest signed 32-bit number. A sign is refused even
  // where the value would be fine, as in "+2500" or "-0". The last case has 23 digits, too many
  // even for 64 bits, and must still be called too large and not be taken for something other than
  // a number.
  const Case cases[] = {{u"2500", nullptr},
                        {u"0", nullptr},
                        {u"2147483647", nullptr},
                        {u"+2500", u"is no whole number"},
                        {u"-0", u"is no whole number"},
                        {u"+0", u"is no whole number"},
                        {u"2147483648", u"is too large (at most 2147483647)"},
                        {u"99999999999999999999999", u"is too large (at most 2147483647)"}};
  // Ties an edit to the item name seen in the log and to the label seen in the message; both edits
  // run through the same cases.
  struct Time {
    int edit;
    const char16_t* item;
    const char16_t* label;
  };
  const Time times[] = {{jqxgui::kSlotTimeEdit, u"SLOTTIME", u"Slot time"},
                        {jqxgui::kConnectTimeEdit, u"CONNECTTIME", u"Connect time"}};
  Open();
  auto& view = ViewOf<jqxgui::CJQXConfigMasterInterface>(1);
  control->Controller().ActivateView(1);
  const auto& shown = control->Window().Env().messageBoxes;
  for (const Time& time : times) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Narrow(std::u16string(time.item) + u" " + c.typed));
      dtm->log.clear();
      // Messages pile up in one control over the loop, so the count before the click is what shows
      // whether this case added one.
      const std::size_t messagesBefore = shown.Shown().size();
      view.Item<ui::Edit>(time.edit)->Type(c.typed);
      view.Item(jqxgui::kConfigureButton)->Click();
      if (!c.refusal) {
        // The other four items keep their valid settings, so an accepted time sends the full set;
        // a different count would mean an item got lost or went out twice.
        ASSERT_EQ(dtm->log.size(), 6u);  // the look-up of the address and the five items
        EXPECT_NE(std::find(dtm->log.begin(), dtm->log.end(),
                            u"SetItem " + std::u16string(time.item) + u"=" + c.typed),
                  dtm->log.end());
        EXPECT_EQ(shown.Shown().size(), messagesBefore);
        continue;
      }
      EXPECT_TRUE(dtm->log.empty());
      ASSERT_EQ(shown.Shown().size(), messagesBefore + 1);
      EXPECT_EQ(shown.Shown().back().text,
                std::u16string(time.label) + u": \"" + c.typed + u"\" " + c.refusal + u".");
    }
    // Back to a time the DTM takes, for the other edit's cases.
    view.Item<ui::Edit>(time.edit)->Type(u"3000");
  }
}

// The address must be written in its shortest form: "7" goes, while "007", "+5" and "7 " are
// refused, though a lenient reading would make valid numbers of them. 125 is the last address
// taken and 126 the first one refused.
TEST_F(JqxControlTest, TheMasterAddressIsTakenOnlyAsAPlainNumberFrom0To125) {
  struct Case {
    const char16_t* typed;
    bool sent;
  };
  const Case cases[] = {{u"0", true},    {u"125", true},    {u"7", true},           {u"126", false},
                        {u"127", false}, {u"99999", false}, {u"2147483647", false}, {u"+5", false},
                        {u"007", false}, {u"-3", false},    {u"abc", false},        {u"1.5", false},
                        {u" 7", false},  {u"7 ", false}};
  Open();
  auto& view = ViewOf<jqxgui::CJQXConfigMasterInterface>(1);
  control->Controller().ActivateView(1);
  const auto& shown = control->Window().Env().messageBoxes;
  for (const Case& c : cases) {
    // The log starts empty for this case, so in the accepted branch it must match from the look-up
    // to the last item, and in the refused branch even the look-up must not have happened.
    dtm->log.clear();
    const std::size_t messagesBefore = shown.Shown().size();
    view.Item<ui::Edit>(jqxgui::kAddressEdit)->Type(c.typed);
    view.Item(jqxgui::kConfigureButton)->Click();
    if (c.sent) {
      // A new address is looked up among the DTMs below the channel first (there are none here).
      EXPECT_EQ(dtm->log, (Log{u"Refresh Profibus Channel 036D1499-387B-11D4-86E1-00E0987270B9",
                               u"SetItem SERIAL_PORT=4", u"SetItem INTERFACE=1",
                               u"SetItem JQXADDRESS=" + std::u16string(c.typed), u"SetItem SLOTTIME=3000",
                               u"SetItem CONNECTTIME=30000"}))
          << Narrow(c.typed);
      EXPECT_EQ(shown.Shown().size(), messagesBefore) << Narrow(c.typed);
      continue;
    }
    EXPECT_TRUE(dtm->log.empty()) << Narrow(c.typed);
    ASSERT_EQ(shown.Shown().size(), messagesBefore + 1) << Narrow(c.typed);
    EXPECT_EQ(shown.Shown().back().text,
              u"JQX address: \"" + std::u16string(c.typed) + u"\" is no address from 0 to 125.");
  }
}

// A master address a DTM below the channel holds would put two stations at one address: refused,
// naming the DTM, and nothing is sent; also the address the DTM already keeps, which goes back
// unchanged only while no DTM below holds it.
TEST_F(JqxControlTest, TheMasterAddressIsRefusedWhileADtmBelowTheChannelHoldsIt) {
  struct Case {
    const char16_t* keeps;  // JQXADDRESS as the DTM keeps it
    const char16_t* typed;
    const char16_t* refusal;  // nullptr: sent
  };
  // The pair 3 and 3 is refused though nothing changes, because TT101 sits at 3; going from 3 to 2
  // is the way out of that clash and is sent. Keeping 2 is fine, as no DTM in the tree has it.
  const Case cases[] = {{u"2", u"3", u"is held by TT101"},
                        {u"2", u"7", u"is held by KSM50-P"},
                        {u"2", u"4", nullptr},
                        {u"2", u"2", nullptr},
                        {u"3", u"3", u"is held by TT101"},
                        {u"3", u"2", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::u16string(c.keeps) + u" -> " + c.typed));
    SetUp();
    // Three kinds of neighbour: one with a tag, which the message names; one without, named by its
    // type KSM50-P, whose "07" counts as 7; and one with unreadable bus information, which is
    // passed over and blocks no address.
    dtm->tree = {{u"TT101", u"KRN40-P", BusInformation(u"3")},
                 {u"", u"KSM50-P", BusInformation(u"07")},
                 {u"PT103", u"KSM51-P", u"not xml"}};
    dtm->items[u"JQXADDRESS"] = c.keeps;
    Open();
    auto& view = ViewOf<jqxgui::CJQXConfigMasterInterface>(1);
    control->Controller().ActivateView(1);
    // Taken after SetUp and Open because the message boxes belong to the control made for this
    // case; for the same reason the count starts at 0.
    const auto& shown = control->Window().Env().messageBoxes;
    view.Item<ui::Edit>(jqxgui::kAddressEdit)->Type(c.typed);
    view.Item(jqxgui::kConfigureButton)->Click();
    const bool sent = std::find(dtm->log.begin(), dtm->log.end(),
                                u"SetItem JQXADDRESS=" + std::u16string(c.typed)) != dtm->log.end();
    if (!c.refusal) {
      EXPECT_TRUE(sent);
      EXPECT_TRUE(shown.Shown().empty());
      continue;
    }
    // The log is not empty on a refusal: the look-up that found the clash is in it. Hence the
    // count of SetItem lines.
    EXPECT_EQ(std::count_if(dtm->log.begin(), dtm->log.end(),
                            [](const std::u16string& line) { return line.starts_with(u"SetItem"); }),
              0);
    ASSERT_EQ(shown.Shown().size(), 1u);
    EXPECT_EQ(shown.Shown().back().text,
              u"JQX address: \"" + std::u16string(c.typed) + u"\" " + c.refusal + u".");
  }
}

// The ident number comes from the chosen model where the view knows one, otherwise from the two
// typed bytes. The fixed order is high byte, low byte, new address, actual address.
TEST_F(JqxControlTest, SlaveAddressSendsTheModelsIdentNumber) {
  Open();
  auto& view = ViewOf<jqxgui::CJQXChangeAddDevice>(4);
  control->Controller().ActivateView(4);
  EXPECT_EQ(Combo(view, jqxgui::kModelCombo).Count(), 42);
  for (int combo : {jqxgui::kActualAddressCombo, jqxgui::kNewAddressCombo}) {
    // The lists hold 0 to 126, so the index is the address itself; 126 is offered in both. Neither
    // has a selection at first, which makes the user choose.
    EXPECT_EQ(Combo(view, combo).Count(), 127);
    EXPECT_EQ(Combo(view, combo).ItemText(126), u"126");
    EXPECT_EQ(Combo(view, combo).CurSel(), -1);
  }
  // These bytes stand in the edits for the whole loop. KSM50 sends 0C and 63 instead, and OTHER
  // right after it sends 12 and AB again, so a model with an ident number of its own does not cost
  // the user the typed one.
  view.Item<ui::Edit>(jqxgui::kIdentHighEdit)->Type(u"12");
  view.Item<ui::Edit>(jqxgui::kIdentLowEdit)->Type(u"AB");
  const std::pair<std::u16string, Log> cases[] = {
      {u"KSM50", {u"SetItem HIIDENTNUMBER=0C", u"SetItem LOIDENTNUMBER=63"}},
      {u"OTHER", {u"SetItem HIIDENTNUMBER=12", u"SetItem LOIDENTNUMBER=AB"}},
      {u"RD400", {u"SetItem HIIDENTNUMBER=12", u"SetItem LOIDENTNUMBER=AB"}},
      {u"750-301", {u"SetItem HIIDENTNUMBER=B7", u"SetItem LOIDENTNUMBER=50"}}};
  Combo(view, jqxgui::kActualAddressCombo).Select(5);
  Combo(view, jqxgui::kNewAddressCombo).Select(20);
  for (const auto& [model, ident] : cases) {
    dtm->log.clear();
    ASSERT_TRUE(Combo(view, jqxgui::kModelCombo).SelectText(model));
    view.Item(jqxgui::kChangeAddressButton)->Click();
    Log expected = ident;
    expected.insert(expected.end(), {u"SetItem CHANGEADDRESS=20", u"SetItem ACTUALADDRESS=5"});
    EXPECT_EQ(dtm->log, expected) << Narrow(model);
  }
}

// The checks run in a fixed order and the first one that fails gives the message: ident bytes,
// then both addresses chosen, then the range of the new one, then whether the two differ. No model
// is chosen here, so the typed bytes count.
TEST_F(JqxControlTest, SlaveAddressIsCheckedBeforeAnythingIsSent) {
  Open();
  auto& view = ViewOf<jqxgui::CJQXChangeAddDevice>(4);
  control->Controller().ActivateView(4);
  // Returns a copy of the messages at the moment of the call, so calling it again after a command
  // sees the new one.
  const auto messages = [this] { return control->Window().Env().messageBoxes.Shown(); };
  struct Case {
    const char16_t* high;
    const char16_t* low;
    int actual, wanted;
    const char16_t* message;
  };
  // Two cases show the order. The first has everything missing and hears about the ident number;
  // 126 to 126 is both out of range and no change, and hears about the range.
  const Case cases[] = {
      {u"", u"", -1, -1, u"The ident number needs two hex digits in each box (for example 0C and 63)."},
      {u"ZZZ", u"63", 5, 20, u"The ident number needs two hex digits in each box (for example 0C and 63)."},
      {u"0C", u"6", 5, 20, u"The ident number needs two hex digits in each box (for example 0C and 63)."},
      {u"0C", u"63", -1, 20, u"Choose the actual and the new address."},
      {u"0C", u"63", 5, -1, u"Choose the actual and the new address."},
      {u"0C", u"63", 5, 126,
       u"The new address must be 0 to 125: 126 is the address a device has until it is given one."},
      {u"0C", u"63", 126, 126,
       u"The new address must be 0 to 125: 126 is the address a device has until it is given one."},
      {u"0C", u"63", 5, 5, u"The new address is the actual address."},
  };
  for (const Case& c : cases) {
    dtm->log.clear();
    view.Item<ui::Edit>(jqxgui::kIdentHighEdit)->Type(c.high);
    view.Item<ui::Edit>(jqxgui::kIdentLowEdit)->Type(c.low);
    Combo(view, jqxgui::kActualAddressCombo).SetCurSel(c.actual);
    Combo(view, jqxgui::kNewAddressCombo).SetCurSel(c.wanted);
    view.SendCommand(0, jqxgui::kChangeAddressButton);
    EXPECT_TRUE(dtm->log.empty()) << Narrow(c.high);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().text, c.message) << Narrow(c.high);
  }
  // Typed ident bytes are trimmed and sent in upper case.
  dtm->log.clear();
  // The low byte 63 and the new address 5 are left over from the last case. Moving the actual
  // address from 5 to 126 ends the clash of equal addresses, so the command goes through.
  view.Item<ui::Edit>(jqxgui::kIdentHighEdit)->Type(u" 0c ");
  Combo(view, jqxgui::kActualAddressCombo).SetCurSel(126);
  view.SendCommand(0, jqxgui::kChangeAddressButton);
  EXPECT_EQ(dtm->log, (Log{u"SetItem HIIDENTNUMBER=0C", u"SetItem LOIDENTNUMBER=63",
                           u"SetItem CHANGEADDRESS=5", u"SetItem ACTUALADDRESS=126"}));
  dtm->log.clear();
  // 125 is the highest new address taken. 126 remains valid as the actual address, which is how a
  // device without an address gets its first one.
  Combo(view, jqxgui::kNewAddressCombo).SetCurSel(125);
  view.SendCommand(0, jqxgui::kChangeAddressButton);
  EXPECT_EQ(dtm->log, (Log{u"SetItem HIIDENTNUMBER=0C", u"SetItem LOIDENTNUMBER=63",
                           u"SetItem CHANGEADDRESS=125", u"SetItem ACTUALADDRESS=126"}));
}

// Adds two DTMs below the channel, TT101 at 3 in row 0 and PT102 at 7 in row 1; the tests count on
// these rows.
class JqxDtmAddressTest : public JqxControlTest {
 protected:
  void SetUp() override {
    // The base comes first because it creates the DTM that the tree is put into. The tree has to
    // be there before Init, which fills the list.
    JqxControlTest::SetUp();
    dtm->tree = {{u"TT101", u"KRN40-P", BusInformation(u"3")}, {u"PT102", u"KSM50-P", BusInformation(u"7")}};
  }
  jqxgui::CJQXChangeAddDTM& View() { return ViewOf<jqxgui::CJQXChangeAddDTM>(3); }
  // The bus information written to the DTM, one line each.
  Log Written() const {
    Log written;
    // Reading and refreshing leave log lines too, so a check on what was written has to pick out
    // its own kind.
    for (const std::u16string& line : dtm->log)
      if (line.starts_with(u"SetBusInformation")) written.push_back(line);
    return written;
  }
  ui::ListView& List() { return *View().Item<ui::ListView>(jqxgui::kDtmList); }
};

// Calls Init directly, since the look-up of the channel happens there and Open would clear its log
// line.
TEST_F(JqxDtmAddressTest, ListsTheLinkedDtms) {
  control->Window().Env().settings.userLevel = u"planningEngineer";
  VARIANT_BOOL ok = VARIANT_FALSE;
  control->Init(u"inv1", dtm.get(), &ok);
  EXPECT_NE(std::find(dtm->log.begin(), dtm->log.end(),
                      u"Refresh Profibus Channel 036D1499-387B-11D4-86E1-00E0987270B9"),
            dtm->log.end());
  ASSERT_EQ(List().RowCount(), 2);
  EXPECT_EQ(List().ItemText(0, 0), u"TT101");
  EXPECT_EQ(List().ItemText(1, 1), u"KSM50-P");
  EXPECT_EQ(List().ItemText(0, 2), u"3");
  EXPECT_EQ(List().ItemText(1, 2), u"7");
  ASSERT_EQ(List().Columns().size(), 3u);
  EXPECT_EQ(List().Columns()[0].text.size(), 38u);
  EXPECT_EQ(List().ExtendedStyle(), 0x220u);
  control->Controller().ActivateView(3);
  // Selecting a row copies its address, here 7, into the edit as a starting point for the change;
  // losing the selection empties the edit, so no address of a row no longer chosen stays behind.
  List().ClickRow(1);
  EXPECT_EQ(View().ItemText(jqxgui::kNewDtmAddressEdit), u"7");
  List().SetSelected(-1);
  EXPECT_EQ(View().ItemText(jqxgui::kNewDtmAddressEdit), u"");
}

// One run through the outcomes of a change, with the state carried from step to step: row 0 goes
// from 3 to 9 and then to 10, and has to stay at 10 through the failures after that.
TEST_F(JqxDtmAddressTest, ChangeWritesTheBusInformationAndShowsTheAnswer) {
  Open();
  control->Controller().ActivateView(3);
  View().Item<ui::Edit>(jqxgui::kNewDtmAddressEdit)->Type(u"9");
  View().SendCommand(0, jqxgui::kChangeDtmAddressButton);
  EXPECT_EQ(View().ItemText(jqxgui::kStatusEdit), u"Select a DTM first!");
  EXPECT_TRUE(dtm->log.empty());

  List().ClickRow(0);
  // Refused before the DTM is touched, so even the read of its bus information is missing from the
  // log. "9a" is not cut down to 9, and "09" fails for its leading zero.
  for (const char16_t* typed : {u"126", u"-1", u"abc", u"", u"9a", u"09"}) {
    View().Item<ui::Edit>(jqxgui::kNewDtmAddressEdit)->Type(typed);
    View().SendCommand(0, jqxgui::kChangeDtmAddressButton);
    EXPECT_EQ(View().ItemText(jqxgui::kStatusEdit), u"Address must be 0 to 125!") << Narrow(typed);
    EXPECT_TRUE(dtm->log.empty()) << Narrow(typed);
  }

  View().Item<ui::Edit>(jqxgui::kNewDtmAddressEdit)->Type(u"9");
  View().SendCommand(0, jqxgui::kChangeDtmAddressButton);
  EXPECT_EQ(List().ItemText(0, 2), u"9");
  EXPECT_EQ(View().ItemText(jqxgui::kStatusEdit), u"Success!");

  // Drops the lines of the change to 9, so that Written() counts the next one alone.
  dtm->log.clear();
  View().Item<ui::Edit>(jqxgui::kNewDtmAddressEdit)->Type(u"125");
  // The DTM accepts 125 but answers 10 when asked again. The row shows the answer and not the
  // typed text, and the status tells the user that the two differ.
  dtm->reportedAddress = u"10";
  View().SendCommand(0, jqxgui::kChangeDtmAddressButton);
  const Log written = Written();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NE(written[0].find(u"busAddress=\"125\""), std::u16string::npos) << Narrow(written[0]);
  EXPECT_EQ(List().ItemText(0, 2), u"10");
  EXPECT_EQ(View().ItemText(jqxgui::kStatusEdit), u"Written, but the DTM reports address 10!");

  dtm->losesBusInformation = true;
  View().Item<ui::Edit>(jqxgui::kNewDtmAddressEdit)->Type(u"12");
  View().SendCommand(0, jqxgui::kChangeDtmAddressButton);
  EXPECT_EQ(View().ItemText(jqxgui::kStatusEdit), u"Fail to read!");
  // Clearing this moves the loss of the bus information from the read before the write to the read
  // after it. The first is a plain failure with nothing written; in the second the new address has
  // gone out and just cannot be confirmed, so the status must say so.
  dtm->busInformationWritten = false;
  View().SendCommand(0, jqxgui::kChangeDtmAddressButton);
  EXPECT_EQ(View().ItemText(jqxgui::kStatusEdit), u"Written, but the address could not be read back!");
  dtm->losesBusInformation = false;

  dtm->refusesBusInformation = true;
  View().Item<ui::Edit>(jqxgui::kNewDtmAddressEdit)->Type(u"11");
  View().SendCommand(0, jqxgui::kChangeDtmAddressButton);
  EXPECT_EQ(View().ItemText(jqxgui::kStatusEdit), u"Fail to write!");
  // The row is still at 10 after a failed read, a failed read back and a failed write: it shows
  // what the DTM last confirmed.
  EXPECT_EQ(List().ItemText(0, 2), u"10");
}

// A third DTM under the channel beside TT101 at 3 and PT102 at 7, and a change of one row's address.
struct DtmAddressCase {
  // Becomes the end of the test's name, so it must be unique in the suite and made of letters,
  // digits or underscores.
  const char* name;
  std::u16string thirdTag, thirdBusInformation;
  int row;
  const char16_t* typed;
  std::u16string status;  // "Success!" when the change is written
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the struct;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const DtmAddressCase& c, std::ostream* os) {
  *os << c.name;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class JqxDtmAddressCases : public JqxDtmAddressTest, public ::testing::WithParamInterface<DtmAddressCase> {};

TEST_P(JqxDtmAddressCases, AnAddressIsChangedOnlyWhenItIsFreeAndTheBusInformationHoldsOne) {
  const DtmAddressCase& c = GetParam();
  // Added before Open so that it becomes row 2 of the list.
  dtm->tree.push_back({c.thirdTag, u"KHX70-PP", c.thirdBusInformation});
  Open();
  control->Controller().ActivateView(3);
  std::vector<std::u16string> before;
  for (int row = 0; row < List().RowCount(); ++row) before.push_back(List().ItemText(row, 2));
  // A copy of the tree, because the comparison at the end needs the state from before the command.
  const std::vector<LinkedDtm> linkedBefore = dtm->tree;
  List().ClickRow(c.row);
  View().Item<ui::Edit>(jqxgui::kNewDtmAddressEdit)->Type(c.typed);
  View().SendCommand(0, jqxgui::kChangeDtmAddressButton);

  EXPECT_EQ(View().ItemText(jqxgui::kStatusEdit), c.status);
  const bool written = c.status == u"Success!";
  std::vector<std::u16string> after = before;
  // Only the changed row may differ. For "free" the column goes from 3, 7, 5 to 9, 7, 5; for
  // "takenByTheNext" it stays 3, 7, 5.
  if (written) after[static_cast<std::size_t>(c.row)] = c.typed;
  for (int row = 0; row < List().RowCount(); ++row)
    EXPECT_EQ(List().ItemText(row, 2), after[static_cast<std::size_t>(row)]) << "row " << row;
  EXPECT_EQ(Written().size(), written ? 1u : 0u) << "what reached the DTM";
  // The list alone could look right while a DTM had been altered, so on a refusal the stored bus
  // information is compared too.
  if (!written) {
    for (std::size_t k = 0; k < linkedBefore.size(); ++k)
      EXPECT_EQ(dtm->tree[k].busInformation, linkedBefore[k].busInformation) << "entry " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, JqxDtmAddressCases,
    ::testing::Values(DtmAddressCase{"free", u"AI9", BusInformation(u"5"), 0, u"9", u"Success!"},
                      DtmAddressCase{"itsOwn", u"AI9", BusInformation(u"5"), 1, u"7", u"Success!"},
                      DtmAddressCase{"takenByTheNext", u"AI9", BusInformation(u"5"), 0, u"7",
                                     u"Not changed: PT102 has address 7!"},
                      DtmAddressCase{"takenByTheLast", u"AI9", BusInformation(u"5"), 1, u"5",
                                     u"Not changed: AI9 has address 5!"},
                      DtmAddressCase{"takenByOneWithoutTag", u"", BusInformation(u"5"), 0, u"5",
                                     u"Not changed: KHX70-PP has address 5!"},
                      DtmAddressCase{"theMastersOwn", u"AI9", BusInformation(u"5"), 0, u"2",
                                     u"Not changed: the master (JQXADDRESS) has address 2!"},
                      DtmAddressCase{"takenAsWrittenWithZeros", u"AI9", BusInformation(u"05"), 0, u"5",
                                     u"Not changed: AI9 has address 5!"},
                      DtmAddressCase{"noAddress", u"AI9",
                                     u"<BusInformation><MasterSlaveBus/></BusInformation>", 2, u"9",
                                     u"Not changed: the bus information of AI9 holds no address!"},
                      DtmAddressCase{"emptyAddress", u"AI9", BusInformation(u""), 2, u"9",
                                     u"Not changed: the bus information of AI9 holds no address!"},
                      DtmAddressCase{"notXml", u"AI9", u"not xml", 2, u"9",
                                     u"Not changed: the bus information of AI9 is not XML!"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refresh that does not find the channel must leave the list as it was, at two rows, instead of
// emptying it, and must leave the button usable for another try. With the channel back, the same
// command picks up the third DTM.
TEST_F(JqxDtmAddressTest, RefreshWithoutTheChannelKeepsTheRows) {
  Open();
  dtm->tree.push_back({u"X", u"Y", BusInformation(u"4")});
  dtm->channelName = u"Other Channel";
  View().SendCommand(0, jqxgui::kRefreshButton);
  EXPECT_EQ(List().RowCount(), 2);
  EXPECT_TRUE(View().Item(jqxgui::kRefreshButton)->Enabled());
  dtm->channelName = u"Profibus Channel";
  View().SendCommand(0, jqxgui::kRefreshButton);
  EXPECT_EQ(List().RowCount(), 3);
  EXPECT_TRUE(View().SendCommand(0, jqxgui::kDtmConfigureButton));
}

// Both functions work on the XML text alone and need no control. Reading gives an empty text when
// there is no XML to read. Writing replaces an address that is there but adds none: unreadable
// text and an element without an address come back unchanged, so a caller has to check the result.
TEST(JqxBusAddress, ReadsAndWritesTheAttribute) {
  using V = jqxgui::CJQXChangeAddDTM;
  EXPECT_EQ(V::ReadBusAddress(BusInformation(u"12")), u"12");
  EXPECT_EQ(V::ReadBusAddress(u"not xml"), u"");
  EXPECT_EQ(V::WriteBusAddress(u"not xml", u"5"), u"not xml");
  EXPECT_EQ(V::ReadBusAddress(V::WriteBusAddress(BusInformation(u"12"), u"44")), u"44");
  EXPECT_EQ(V::WriteBusAddress(u"<BusInformation/>", u"5"), u"<BusInformation/>");
}

// Goes through the built module and not the class linked into this test: register the file, create
// the control by its program id, and ask it for the two further interfaces.
TEST(JqxModule, RegistersAndCreatesByProgId) {
  const std::string module = std::string(KRN_TEST_MODULE_DIR) + "/JQXDTMGUI.so";
  ASSERT_EQ(com::RegisterModule(module), S_OK) << com::LastModuleError();
  HRESULT hr = E_FAIL;
  auto control = com::CreateInstance<fdt::IDtmActiveXControl>(u"JQXDTMGUI.ATLJQX.1", &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(control.As<IUpdateUI>());
  EXPECT_TRUE(control.As<jqxgui::IATLJQX>());
  // The class is taken out again so that the test leaves no entry behind; the control is still
  // held here and is released at the end of the scope.
  EXPECT_EQ(com::UnregisterModule(module), S_OK);
}

}  // namespace
