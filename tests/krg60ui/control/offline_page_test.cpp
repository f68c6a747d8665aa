// The offline transducer page stays the user's: a data-set reply that reaches every control keeps the
// edits the user has not saved, and a late answer of the page named before never hides it.
#include "com/text.h"
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

using krg60ui::kLoadedColour;
using krg60ui::kPendingEditColour;

// The data set with (tag, value) changed.
TagValues Changed(TagValues values, const std::vector<std::pair<std::u16string, std::u16string>>& changes) {
  for (const auto& [tag, value] : changes)
    for (auto& pair : values)
      if (pair.first == tag) pair.second = value;
  return values;
}

// Another control's read 91 (the data set unchanged) or save 92 (input 1's connection, input 6's EU 0%
// and input 10's scale changed) sends the data set to every control: the typed EU 100% and the picked
// RJ type of input 6 stay, marked, a box only clicked takes the data set's value, and the save stores
// the edits with every other value as the data set now holds it.
TEST_F(ControlTest, UnsavedOfflineEditsOutliveADataSetReply) {
  struct Case {
    const char* name;
    TagValues later;
    const char16_t* connection;  // Attribute2
    const char16_t* scale6;      // Attribute24, with the typed 1200
    const char16_t* scale10;     // Attribute36
    const char16_t* lower6;      // input 6's EU 0%, as shown
  };
  const Case cases[] = {
      {"another control's read", DefaultOffLineDataSet(), u"02", u"44960000C348000003E900",
       u"41A000004080000004BB00", u"-200.00"},
      {"another control's save",
       Changed(DefaultOffLineDataSet(), {{u"SensorConnectionTrd1", u"03"},
                                         {u"ScaleOutTrd6", u"44548000C2C8000003E900"},
                                         {u"ScaleOutTrd10", u"412000000000000004D800"}}),
       u"03", u"44960000C2C8000003E900", u"412000000000000004D800", u"-100.00"},
  };
  Answer(0, kOffline);
  ClickNode(u"Transducer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(9100, Reply(DefaultOffLineDataSet()));
    SelectTab(u"SSTabOffLineTrd", 5);
    ASSERT_TRUE(control->Txt(73).Type(u"1200"));
    ASSERT_TRUE(control->Combo(u"cmbOffLineRJType(5)").SelectText(u"Enabled"));
    control->Txt(74).Click();

    Answer(9100, Reply(c.later));
    EXPECT_EQ(control->Txt(73).Text(), u"1200");
    EXPECT_EQ(control->Txt(73).BackColor(), kPendingEditColour);
    EXPECT_EQ(control->Combo(u"cmbOffLineRJType(5)").Text(), u"Enabled");
    EXPECT_EQ(control->Combo(u"cmbOffLineRJType(5)").BackColor(), kPendingEditColour);
    EXPECT_EQ(control->Txt(74).BackColor(), kLoadedColour);
    EXPECT_EQ(control->Txt(74).Text(), c.lower6);

    control->SaveButton().Click();
    const Request save = LastRequest();
    ASSERT_EQ(save.code, u"92") << Narrow(control->StatusBar().PanelText(4));
    for (std::size_t i = 0; i < c.later.size(); ++i) {
      std::u16string want = c.later[i].second;
      if (i == 1) want = c.connection;
      if (i == 22) want = u"01";  // input 6's RJ type, picked
      if (i == 23) want = c.scale6;
      if (i == 35) want = c.scale10;
      EXPECT_EQ(Attribute(save, static_cast<int>(i) + 1), want) << Narrow(c.later[i].first);
    }
    // Saved: the next data set shows again in every field.
    EXPECT_EQ(control->Txt(73).BackColor(), kLoadedColour);
    Answer(9100, Reply(DefaultOffLineDataSet()));
    EXPECT_EQ(control->Txt(73).Text(), u"850.00");
    EXPECT_EQ(control->Combo(u"cmbOffLineRJType(5)").Text(), u"Disabled");
  }
}

// The user saves EU 100% of input 6 as 1200, then types its earlier 850.00 back before the save's
// own data-set reply arrives: that reply keeps the typed text, marked, and the next save stores 850.
TEST_F(ControlTest, AnEditUndoingASaveOutlivesThatSavesReply) {
  Answer(0, kOffline);
  ClickNode(u"Transducer");
  Answer(9100, Reply(DefaultOffLineDataSet()));
  SelectTab(u"SSTabOffLineTrd", 5);
  ASSERT_TRUE(control->Txt(73).Type(u"1200"));
  control->SaveButton().Click();
  ASSERT_EQ(LastRequest().code, u"92");
  ASSERT_EQ(Attribute(LastRequest(), 24), u"44960000C348000003E900");

  ASSERT_TRUE(control->Txt(73).Type(u"850.00"));
  Answer(9100, Reply(Changed(DefaultOffLineDataSet(), {{u"ScaleOutTrd6", u"44960000C348000003E900"}})));
  EXPECT_EQ(control->Txt(73).Text(), u"850.00");
  EXPECT_EQ(control->Txt(73).BackColor(), kPendingEditColour);
  control->SaveButton().Click();
  ASSERT_EQ(LastRequest().code, u"92") << Narrow(control->StatusBar().PanelText(4));
  EXPECT_EQ(Attribute(LastRequest(), 24), u"44548000C348000003E900");
}

// The start-up reads went out online; the DTM let its communication go and the user opened the
// offline page before the identification answer came: the page stays, with Save and without Write.
TEST_F(ControlTest, ALateIdentificationAnswerLeavesTheOfflinePage) {
  GoOnline();
  Advance(2000);
  ASSERT_EQ(control->pageName, u"Identification");
  Answer(0, kOffline);
  ClickNode(u"Analog Input 3");
  ASSERT_TRUE(control->Frame(u"frmOffLineTrd").Visible());
  Answer(9100, Reply(DefaultOffLineDataSet()));

  Answer(100, Reply({{u"PHYTag", u"41"}}));
  EXPECT_TRUE(control->Frame(u"frmOffLineTrd").Visible());
  EXPECT_FALSE(control->Frame(u"frmInfo").Visible());
  EXPECT_FALSE(control->WriteButton().Enabled());
  EXPECT_TRUE(control->SaveButton().Enabled());
}

}  // namespace
}  // namespace krg60ui_test
