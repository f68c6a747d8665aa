// The JQX views give no station address twice on one line, also while the DTMs below the channel
// change under them: the frame adds or removes DTMs, another view or control refreshes the DTM's one
// list of them, or the DTM cannot be asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

class JqxStationAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dtm = com::ComPtr<StandInDtm>(new StandInDtm());
    dtm->items = interfaceui_test::MasterSettings();
    dtm->tree = {{u"TT101", u"KRN40-P", BusInformation(u"3")}, {u"PT102", u"KSM50-P", BusInformation(u"7")}};
    first = Make();
    second = Make();
  }
  com::ComPtr<jqxgui::CATLJQX> Make() {
    auto control = com::ComPtr<jqxgui::CATLJQX>(new jqxgui::CATLJQX());
    control->Window().Env().settings.userLevel = u"planningEngineer";
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(control->Init(u"inv", dtm.get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    return control;
  }
  template <class View>
  static View& ViewOf(jqxgui::CATLJQX& control, long id) {
    control.Controller().ActivateView(id);
    auto* view = dynamic_cast<View*>(control.Controller().GetView(id));
    EXPECT_NE(view, nullptr);
    return *view;
  }
  static jqxgui::CJQXChangeAddDTM& DtmView(jqxgui::CATLJQX& c) {
    return ViewOf<jqxgui::CJQXChangeAddDTM>(c, 3);
  }
  static jqxgui::CJQXConfigMasterInterface& MasterView(jqxgui::CATLJQX& c) {
    return ViewOf<jqxgui::CJQXConfigMasterInterface>(c, 1);
  }
  static ui::ListView& List(jqxgui::CATLJQX& c) { return *DtmView(c).Item<ui::ListView>(jqxgui::kDtmList); }
  static std::u16string Change(jqxgui::CATLJQX& c, int row, const std::u16string& typed) {
    List(c).ClickRow(row);
    DtmView(c).Item<ui::Edit>(jqxgui::kNewDtmAddressEdit)->Type(typed);
    DtmView(c).SendCommand(0, jqxgui::kChangeDtmAddressButton);
    return DtmView(c).ItemText(jqxgui::kStatusEdit);
  }
  // Configure with `typed` in the address edit (nullptr: as shown); the message shown, if any.
  static std::u16string Configure(jqxgui::CATLJQX& c, const char16_t* typed,
                                  const char16_t* slotTime = nullptr) {
    auto& view = MasterView(c);
    if (typed) view.Item<ui::Edit>(jqxgui::kAddressEdit)->Type(typed);
    if (slotTime) view.Item<ui::Edit>(jqxgui::kSlotTimeEdit)->Type(slotTime);
    const auto before = c.Window().Env().messageBoxes.Shown().size();
    view.Item(jqxgui::kConfigureButton)->Click();
    const auto& shown = c.Window().Env().messageBoxes.Shown();
    return shown.size() > before ? shown.back().text : std::u16string();
  }
  // The address the frame's DTM with this tag holds.
  std::u16string AddressOf(const std::u16string& tag) const {
    for (const LinkedDtm& linked : dtm->tree)
      if (linked.tag == tag) return jqxgui::CJQXChangeAddDTM::ReadBusAddress(linked.busInformation);
    return u"(gone)";
  }
  std::vector<std::u16string> Tags(jqxgui::CATLJQX& c) {
    std::vector<std::u16string> tags;
    for (int row = 0; row < List(c).RowCount(); ++row) tags.push_back(List(c).ItemText(row, 0));
    return tags;
  }
  // What reached the DTM: items and bus information written.
  std::size_t Sent() const {
    return static_cast<std::size_t>(
        std::count_if(dtm->log.begin(), dtm->log.end(), [](const std::u16string& line) {
          return line.starts_with(u"SetItem") || line.starts_with(u"SetBusInformation");
        }));
  }

  // The cases' own steps reach these too.
 public:
  com::ComPtr<StandInDtm> dtm;
  com::ComPtr<jqxgui::CATLJQX> first, second;
};

// The list is the DTM's own snapshot: while nothing rebuilds it, a row writes the DTM it shows even
// after the frame added one before it.
TEST_F(JqxStationAddressTest, ARowWritesTheDtmItShowsWhileTheListStands) {
  ASSERT_EQ(Tags(*first), (Log{u"TT101", u"PT102"}));
  dtm->tree.insert(dtm->tree.begin(), {u"AI9", u"KHX70-PP", BusInformation(u"5")});
  EXPECT_EQ(Change(*first, 0, u"9"), u"Success!");
  EXPECT_EQ(AddressOf(u"TT101"), u"9");
  EXPECT_EQ(AddressOf(u"AI9"), u"5");
}

// Another look-up rebuilds the one list the rows point into: a row whose entry is now another DTM
// writes nothing, says so and shows the DTMs as they are; chosen again, it writes the DTM it shows.
TEST_F(JqxStationAddressTest, ARowWhoseEntryMovedWritesNothingAndTheRowsAreFilledAnew) {
  struct Case {
    const char* name;
    bool removeTt101;  // else AI9 is added before TT101
    int row;           // the row changed: TT101 or PT102 as first shown
    std::function<void(JqxStationAddressTest&)> lookUp;
  };
  const Case cases[] = {
      {"Configure of the same control", false, 0, [](auto& t) { EXPECT_EQ(Configure(*t.first, u"4"), u""); }},
      {"Configure of another control", true, 1, [](auto& t) { EXPECT_EQ(Configure(*t.second, u"4"), u""); }},
      {"Refresh of another control", false, 0,
       [](auto& t) { DtmView(*t.second).SendCommand(0, jqxgui::kRefreshButton); }},
      {"another control, with the row past the end", true, 1,
       [](auto& t) {
         t.dtm->tree.pop_back();  // AI9 goes again: only PT102 is left
         DtmView(*t.second).SendCommand(0, jqxgui::kRefreshButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::u16string tag = c.row == 0 ? u"TT101" : u"PT102";
    ASSERT_EQ(List(*first).ItemText(c.row, 0), tag);
    if (c.removeTt101) dtm->tree.erase(dtm->tree.begin());
    dtm->tree.insert(c.removeTt101 ? dtm->tree.end() : dtm->tree.begin(),
                     {u"AI9", u"KHX70-PP", BusInformation(u"5")});
    c.lookUp(*this);
    dtm->log.clear();
    EXPECT_EQ(Change(*first, c.row, u"12"),
              u"Not changed: the DTMs below the channel changed, select again!");
    EXPECT_EQ(Sent(), 0u);
    EXPECT_NE(AddressOf(u"AI9"), u"12");
    std::vector<std::u16string> now;
    for (const LinkedDtm& linked : dtm->tree) now.push_back(linked.tag);
    ASSERT_EQ(Tags(*first), now);
    const int row = static_cast<int>(std::find(now.begin(), now.end(), tag) - now.begin());
    if (row == static_cast<int>(now.size())) continue;  // the DTM is gone
    EXPECT_EQ(Change(*first, row, u"12"), u"Success!");
    EXPECT_EQ(AddressOf(tag), u"12");
  }
}

// The master's address is looked up below the channel whenever it is sent, also when it is the one
// the view showed first: meanwhile it may have been given to a DTM.
TEST_F(JqxStationAddressTest, TheMasterAddressShownFirstIsRefusedOnceADtmHoldsIt) {
  EXPECT_EQ(Configure(*first, u"4"), u"");
  ASSERT_EQ(dtm->items[u"JQXADDRESS"], u"4");
  ASSERT_EQ(Change(*first, 0, u"2"), u"Success!");
  ASSERT_EQ(AddressOf(u"TT101"), u"2");
  dtm->log.clear();
  // The same control, typed again.
  EXPECT_EQ(Configure(*first, u"2"), u"JQX address: \"2\" is held by TT101.");
  // Another control, which showed 2 at first; only the slot time is changed there.
  ASSERT_EQ(MasterView(*second).ItemText(jqxgui::kAddressEdit), u"2");
  EXPECT_EQ(Configure(*second, nullptr, u"2500"), u"JQX address: \"2\" is held by TT101.");
  EXPECT_EQ(Sent(), 0u);
  EXPECT_EQ(dtm->items[u"JQXADDRESS"], u"4");
  EXPECT_EQ(dtm->items[u"SLOTTIME"], u"3000");
  // With the address edit emptied, the DTM keeps its address and the rest is sent.
  EXPECT_EQ(Configure(*second, u""), u"");
  EXPECT_EQ(dtm->items[u"JQXADDRESS"], u"4");
  EXPECT_EQ(dtm->items[u"SLOTTIME"], u"2500");
}

// A look-up that cannot be made is no pass: nothing is written and the view says which one failed.
TEST_F(JqxStationAddressTest, ALookUpThatCannotBeMadeRefusesTheAddress) {
  struct Case {
    const char* name;
    std::function<void(StandInDtm&)> breaks;
    bool master;  // Master Configuration, else TT101 in Set DTM Address
    const char16_t* typed;
    const char16_t* said;
  };
  const Case cases[] = {
      {"the master's address unread", [](StandInDtm& d) { d.failingItems.insert(u"JQXADDRESS"); }, false,
       u"9", u"Not changed: the master's address (JQXADDRESS) could not be read!"},
      {"another DTM's address unread", [](StandInDtm& d) { d.unreadableTags.insert(u"PT102"); }, false, u"9",
       u"Not changed: the address of PT102 could not be read!"},
      {"no channel", [](StandInDtm& d) { d.offersChannel = false; }, true, u"3",
       u"JQX address: \"3\" could not be checked against the DTMs below the channel."},
      {"no channel of that name", [](StandInDtm& d) { d.channelName = u"Other Channel"; }, true, u"3",
       u"JQX address: \"3\" could not be checked against the DTMs below the channel."},
      {"a DTM's address unread", [](StandInDtm& d) { d.unreadableTags.insert(u"PT102"); }, true, u"4",
       u"JQX address: \"4\" could not be checked: the address of PT102 could not be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.breaks(*dtm);
    dtm->log.clear();
    // The master at 3 would share TT101's address, at 4 none; TT101 at 9 would share none.
    EXPECT_EQ(c.master ? Configure(*first, c.typed) : Change(*first, 0, c.typed), c.said);
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(dtm->items[u"JQXADDRESS"], u"2");
    EXPECT_EQ(AddressOf(u"TT101"), u"3");
  }
}

// The ends: the master at 0 and at 125 or written with zeros; a master that keeps none; a DTM that
// still has 126 holds none of 0 to 125.
TEST_F(JqxStationAddressTest, TheEndsOfTheAddressRange) {
  dtm->items[u"JQXADDRESS"] = u"0";
  EXPECT_EQ(Change(*first, 0, u"0"), u"Not changed: the master (JQXADDRESS) has address 0!");
  dtm->items[u"JQXADDRESS"] = u"125";
  EXPECT_EQ(Change(*first, 0, u"125"), u"Not changed: the master (JQXADDRESS) has address 125!");
  dtm->items[u"JQXADDRESS"] = u" 012 ";
  EXPECT_EQ(Change(*first, 0, u"12"), u"Not changed: the master (JQXADDRESS) has address 12!");
  dtm->items.erase(u"JQXADDRESS");
  EXPECT_EQ(Change(*first, 0, u"2"), u"Success!");
  EXPECT_EQ(Change(*first, 0, u"126"), u"Address must be 0 to 125!");
  dtm->tree.push_back({u"NEW", u"KRN40-P", BusInformation(u"126")});
  dtm->items[u"JQXADDRESS"] = u"2";
  DtmView(*first).SendCommand(0, jqxgui::kRefreshButton);
  EXPECT_EQ(Change(*first, 2, u"9"), u"Success!");
  // Master Configuration at the ends.
  dtm->tree[0].busInformation = BusInformation(u"0");
  dtm->tree[1].busInformation = BusInformation(u"125");
  EXPECT_EQ(Configure(*first, u"0"), u"JQX address: \"0\" is held by TT101.");
  EXPECT_EQ(Configure(*first, u"125"), u"JQX address: \"125\" is held by PT102.");
  EXPECT_EQ(Configure(*first, u"126"), u"JQX address: \"126\" is no address from 0 to 125.");
  EXPECT_EQ(dtm->items[u"JQXADDRESS"], u"2");
}

}  // namespace
