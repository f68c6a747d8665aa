// What a write or an offline save sends for a field no answer showed: the start-up read leaves a
// page the user opened, a field no answer filled is refused rather than written as zeros, a value
// the offline page cannot show goes back as the data set holds it, and a field after the point
// where an answer's renderer stopped is refused by name rather than sent with an earlier answer's
// bytes.
#include <optional>

#include "com/text.h"
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

const TagValues kAI3Basic = {{u"AITarget", u"08"},
                             {u"AIActual", u"089808"},
                             {u"AIChannel", u"0308"},
                             {u"AIDamping", u"3F800000"},
                             {u"AIScaleOutput", u"42C800000000000003E900"}};

// The start-up tick comes after the user opened an analog input: the page stays, its answer is
// shown, the identification answer fills its own page only, and Write writes the input.
TEST_F(ControlTest, TheStartUpReadLeavesAPageTheUserOpened) {
  GoOnline();
  ClickNode(u"Analog Input 3");
  Advance(2000);
  EXPECT_EQ(control->pageName, u"Analog Input 3");
  Answer(300, Reply(kAI3Basic));
  EXPECT_EQ(control->Txt(29).Text(), u"1.000");
  Answer(100, Reply({{u"PHYTag", u"41"}}));
  EXPECT_TRUE(control->Frame(u"frmAI").Visible());
  EXPECT_FALSE(control->Frame(u"frmInfo").Visible());
  EXPECT_EQ(control->pageName, u"Analog Input 3");

  ASSERT_TRUE(control->Txt(29).Type(u"2.5"));
  control->WriteButton().Click();
  const Request write = LastRequest();
  ASSERT_EQ(write.kind, u"write") << Narrow(control->StatusBar().PanelText(4));
  EXPECT_EQ(write.code, u"2");
  EXPECT_EQ(Attribute(write, 1), u"08");
  EXPECT_EQ(Attribute(write, 2), u"0308");
  EXPECT_EQ(Attribute(write, 3), u"40200000");
  EXPECT_EQ(Attribute(write, 4), u"42C800000000000003E900");
  EXPECT_EQ(Attribute(write, 5), u"3");
}

// Write before the identification answer: the tag box holds nothing the device gave, and a write
// of it would wipe the device's tag.
TEST_F(ControlTest, ATagNoAnswerFilledIsNeverWritten) {
  Advance(2000);
  GoOnline();
  dtm->requests.clear();
  control->WriteButton().Click();
  EXPECT_TRUE(PageRequests().empty());
  EXPECT_EQ(control->StatusBar().PanelText(4),
            u"Not written: Physical Block Tag was never read from the device");

  // Opened and still unanswered, likewise; a tag the user types is written.
  ClickNode(u"Device Identification");
  dtm->requests.clear();
  control->WriteButton().Click();
  EXPECT_TRUE(PageRequests().empty());
  EXPECT_EQ(control->StatusBar().PanelText(4),
            u"Not written: Physical Block Tag was never read from the device");
  ASSERT_TRUE(control->Txt(53).Type(u"TT-1"));
  control->WriteButton().Click();
  ASSERT_EQ(LastRequest().code, u"1");
  EXPECT_EQ(Attribute(LastRequest(), 1).substr(0, 8), u"54542D31");
}

// Offline values the lists have no entry for go back as the data set holds them, never as the
// entry an earlier answer left; the lists show no entry for them.
TEST_F(ControlTest, AnOfflineValueThePageCannotShowIsSavedAsTheDataSetHoldsIt) {
  Answer(0, kOffline);
  ClickNode(u"Transducer");
  Answer(9100, Reply(DefaultOffLineDataSet()));
  TagValues later = DefaultOffLineDataSet();
  const std::pair<std::u16string, std::u16string> unshown[] = {{u"SensorTypeTrd1", u"01"},
                                                               {u"SensorTypeTrd2", u"70"},
                                                               {u"RJTypeTrd2", u"02"},
                                                               {u"MeasuredTypeTrd9", u"03"}};
  for (const auto& [tag, value] : unshown)
    for (auto& pair : later)
      if (pair.first == tag) pair.second = value;
  Answer(9100, Reply(later));
  for (const char16_t* list : {u"cmbOffLineSensorType(0)", u"cmbOffLineSensorType(1)", u"cmbOffLineRJType(1)",
                               u"cmbOffLineMeasuredType(0)"})
    EXPECT_EQ(control->Combo(list).Text(), u"") << Narrow(list);

  control->SaveButton().Click();
  ASSERT_EQ(LastRequest().code, u"92") << Narrow(control->StatusBar().PanelText(4));
  for (std::size_t i = 0; i < later.size(); ++i)
    EXPECT_EQ(Attribute(LastRequest(), static_cast<int>(i) + 1), later[i].second) << Narrow(later[i].first);

  // A value picked by the user is encoded.
  SelectTab(u"SSTabOffLineTrd", 1);
  ASSERT_TRUE(control->Combo(u"cmbOffLineRJType(1)").SelectText(u"Enabled"));
  control->SaveButton().Click();
  EXPECT_EQ(Attribute(LastRequest(), 7), u"01");
}

// A later data set whose value is missing or no number: the field keeps no bytes of the earlier
// one, and the save names it.
TEST_F(ControlTest, AnOfflineValueTheLastAnswerLacksIsRefusedByName) {
  struct Case {
    const char16_t* tag;
    std::optional<std::u16string> value;  // none: the tag is missing
    const char16_t* status;
  };
  const Case cases[] = {
      {u"SensorConnectionTrd3", std::nullopt,
       u"Not saved: Trd 3 Sensor Connection could not be shown from the last answer"},
      {u"MeasuredTypeTrd10", u"X1",
       u"Not saved: Trd 10 Measured Type could not be shown from the last answer"},
  };
  Answer(0, kOffline);
  ClickNode(u"Transducer");
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.tag));
    Answer(9100, Reply(DefaultOffLineDataSet()));
    TagValues later;
    for (const auto& pair : DefaultOffLineDataSet()) {
      if (pair.first != c.tag)
        later.push_back(pair);
      else if (c.value)
        later.push_back({pair.first, *c.value});
    }
    Answer(9100, Reply(later));
    dtm->requests.clear();
    control->SaveButton().Click();
    EXPECT_TRUE(PageRequests().empty());
    EXPECT_EQ(control->StatusBar().PanelText(4), c.status);
  }
}

// An answer whose renderer stops early: the fields after the stop show the earlier answer, and a
// write refuses them by name instead of sending bytes the device may no longer hold.
TEST_F(ControlTest, FieldsAfterTheStopOfAnAnswerAreRefusedByName) {
  struct Case {
    const char* name;
    const char16_t* node;
    std::pair<const char16_t*, int> tab;  // null: the node's first tab
    long answer;
    TagValues first, later;
    const char16_t* status;
  };
  const TagValues monitor = {{u"LCDFunctionBlock", u"07"}, {u"LCDRelIndex", u"000A"},
                             {u"LCDElement", u"FF"},       {u"LCDMnemonic", u"54454D50"},
                             {u"LCDDecPoint", u"02"},      {u"LCDAlphaNum", u"00"}};
  TagValues monitorLater = monitor;
  monitorLater[4].second = u"00";
  monitorLater[5].second = u"01";
  const TagValues factory = {
      {u"BackupRestore", u"03"}, {u"GSDIdentNumber", u"01"}, {u"FactoryReset", u"0A98"}};
  const TagValues factoryLater = {
      {u"BackupRestore", u"03"}, {u"GSDIdentNumber", u"07"}, {u"FactoryReset", u"00"}};
  const TagValues transducer = {{u"SensorType", u"66"}, {u"OutputScale", u"44548000C348000003E903"}};
  const TagValues transducerLater = {{u"SensorType", u"ZZ"}, {u"OutputScale", u"44960000C348000003E903"}};
  const Case cases[] = {
      {"monitor",
       u"LCD Config",
       {nullptr, 0},
       3500,
       monitor,
       monitorLater,
       u"Not written: Decimal Point could not be shown from the last answer"},
      {"factory",
       u"Factory",
       {u"SSTabFactory", 2},
       4400,
       factory,
       factoryLater,
       u"Not written: Factory Reset could not be shown from the last answer"},
      {"transducer",
       u"Transducer",
       {nullptr, 0},
       1500,
       transducer,
       transducerLater,
       u"Not written: Output Scale unit could not be shown from the last answer"},
      {"identification",
       u"Device Identification",
       {nullptr, 0},
       100,
       {{u"PHYTag", u"41"}},
       {},
       u"Not written: Physical Block Tag could not be shown from the last answer"},
  };
  GoOnline();
  // Each answer is that of a read of its own: the page is opened again before it.
  const auto open = [this](const Case& c) {
    ClickNode(c.node);
    if (c.tab.first) SelectTab(c.tab.first, c.tab.second);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c);
    Answer(c.answer, Reply(c.first));
    open(c);
    Answer(c.answer, Reply(c.later));
    if (c.answer == 3500) {
      ASSERT_TRUE(control->Txt(132).Type(u"HOT"));
    }
    dtm->requests.clear();
    control->WriteButton().Click();
    EXPECT_TRUE(PageRequests().empty());
    EXPECT_EQ(control->StatusBar().PanelText(4), c.status);
  }
  // A field the user changes after the stop is encoded from what it shows.
  ClickNode(u"LCD Config");
  Answer(3500, Reply(monitor));
  ClickNode(u"LCD Config");
  Answer(3500, Reply(monitorLater));
  ASSERT_TRUE(control->Combo(u"cmbDecimalPointMonit(0)").SelectText(u"3"));
  ASSERT_TRUE(control->Combo(u"cmbAlphaNumFieldMonit(0)").SelectText(u"True"));
  control->WriteButton().Click();
  ASSERT_EQ(LastRequest().code, u"24") << Narrow(control->StatusBar().PanelText(4));
  EXPECT_EQ(Attribute(LastRequest(), 5), u"03");
  EXPECT_EQ(Attribute(LastRequest(), 6), u"01");
}

}  // namespace
}  // namespace krg60ui_test
