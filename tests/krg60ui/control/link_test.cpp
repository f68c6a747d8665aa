// The control's link to its DTM: lock and registration, the request document, the connection
// state that answers carry, and the start-up requests.
#include <algorithm>

#include "com/text.h"
#include "control_fixture.h"
#include "xml/dom.h"

namespace krg60ui_test {
namespace {

using namespace std::chrono_literals;

// With grantsLock false, Init stops after LockDataSet: it reports FALSE through its out parameter
// and never calls Register. PrepareToRelease still answers TRUE, and because no lock was held it
// logs neither Unregister nor UnlockDataSet.
TEST(Link, RefusedLockRegistersNothing) {
  timing::ManualClock clock;
  com::ComPtr<RecordingDtm> dtm(new RecordingDtm());
  dtm->grantsLock = false;
  com::ComPtr<krg60ui::UserCntrl> control(new krg60ui::UserCntrl());
  // Both out parameters start at the opposite of the expected value, so a method that forgot to
  // write its result would fail the check.
  VARIANT_BOOL linked = VARIANT_TRUE;
  control->Init(u"id", dtm.get(), &linked);
  EXPECT_EQ(linked, VARIANT_FALSE);
  VARIANT_BOOL released = VARIANT_FALSE;
  control->PrepareToRelease(&released);
  EXPECT_EQ(released, VARIANT_TRUE);
  EXPECT_EQ(dtm->log, std::vector<std::u16string>{u"LockDataSet"});
  // Without a link the start-up timer still runs, quietly.
  clock.Advance(2000ms);
  control->Window().Env().Pump();
  EXPECT_TRUE(dtm->requests.empty());
  EXPECT_EQ(control->pageName, u"Identification");
}

// The start-up delay runs out here before there is a DTM to ask. Init must then make up for it by
// sending the two reads itself, without waiting for another timer tick.
TEST(Link, InitAfterTheStartUpTimerStillSendsTheStartUpReadsOnce) {
  timing::ManualClock clock;
  com::ComPtr<RecordingDtm> dtm(new RecordingDtm());
  com::ComPtr<krg60ui::UserCntrl> control(new krg60ui::UserCntrl());
  ui::Environment& env = control->Window().Env();
  // 5000 ms is well past the 2000 ms start-up delay, so the timer has fired with no link when Init
  // is called.
  clock.Advance(5000ms);
  env.Pump();
  VARIANT_BOOL linked = VARIANT_FALSE;
  control->Init(u"id", dtm.get(), &linked);
  ASSERT_EQ(linked, VARIANT_TRUE);
  // The clock has not moved since Init, so both requests come from Init itself: the state read 90
  // first, then the identification read 1.
  ASSERT_EQ(dtm->requests.size(), 2u);
  EXPECT_EQ(dtm->requests[0].code, u"90");
  EXPECT_EQ(dtm->requests[1].code, u"1");
  clock.Advance(10000ms);
  env.Pump();
  EXPECT_EQ(dtm->requests.size(), 2u);
  // With the DTM online a write goes out, once the state read before it is answered.
  dtm->stateNote = u"<DTMInfo state='Online' />";
  // The state is handed to the control as answer 0 and also left in stateNote, so the state read
  // that goes before the write finds the DTM online too.
  control->UpdateUI(0, dtm->stateNote);
  env.Pump();
  ASSERT_TRUE(control->Tree().ClickNode(u"Factory"));
  ASSERT_TRUE(control->Combo(u"CmbBackupRestore").SelectText(u"Initial Value"));
  control->WriteButton().Click();
  env.Pump();
  EXPECT_TRUE(std::any_of(dtm->requests.begin(), dtm->requests.end(),
                          [](const Request& request) { return request.kind == u"write"; }));
  VARIANT_BOOL released = VARIANT_FALSE;
  control->PrepareToRelease(&released);
}

TEST_F(ControlTest, RegistersAfterTheLockAndUnregistersOnRelease) {
  EXPECT_EQ(dtm->log, (std::vector<std::u16string>{u"LockDataSet",
                                                   u"Register PrjMainLX624DTM.MainLX624DTM invoke-1 0"}));
  // The cast takes the control's IDtmActiveXControl pointer, which is the one the DTM must hold
  // after Register.
  EXPECT_EQ(dtm->registered, static_cast<fdt::IDtmActiveXControl*>(control.get()));
  VARIANT_BOOL released = VARIANT_FALSE;
  control->PrepareToRelease(&released);
  // The data-set lock goes back with the link.
  EXPECT_EQ(dtm->log,
            (std::vector<std::u16string>{u"LockDataSet", u"Register PrjMainLX624DTM.MainLX624DTM invoke-1 0",
                                         u"Unregister", u"UnlockDataSet"}));
  // A second release has no link left to undo, so the log stays at its four entries and nothing is
  // unregistered or unlocked twice.
  control->PrepareToRelease(&released);
  EXPECT_EQ(dtm->log.size(), 4u);
}

// The array index is one less than the number in the name, so attributes[4] becomes Attribute5. An
// entry left alone is written as "None", while an empty one stays empty; the two must not be mixed
// up.
TEST(DocXML, AllAttributesInOrderAndEscaped) {
  krg60ui::Attributes attributes = krg60ui::NoneAttributes();
  attributes[4] = u"";
  attributes[6] = u"a&b<\"c";
  const std::u16string document = krg60ui::DocXML(attributes);
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(document));
  // Reading the document back through the parser checks names, order and unescaped values; the
  // searches at the end check the raw text, where the escapes are visible.
  const auto pairs = doc.SelectSingleNode(u"/ViewData/ControlData").Attributes();
  ASSERT_EQ(pairs.size(), 36u);
  for (std::size_t i = 0; i < 36; ++i)
    EXPECT_EQ(pairs[i].first, u"Attribute" + com::FormatDecimal(static_cast<long>(i) + 1));
  EXPECT_EQ(pairs[0].second, u"None");
  EXPECT_EQ(pairs[4].second, u"");
  EXPECT_EQ(pairs[6].second, u"a&b<\"c");
  EXPECT_NE(document.find(u"a&amp;b&lt;&quot;c"), std::u16string::npos);
  EXPECT_EQ(document.find(u"<?xml"), std::u16string::npos);
}

TEST_F(ControlTest, ConnectionStateFollowsOnlyStateAnswers) {
  EXPECT_EQ(control->connectionState, u"");
  // An answer numbered 200 carries no state, so the panel reads Disconnected although no state
  // answer has arrived yet.
  Answer(200, u"");
  EXPECT_EQ(control->StatusBar().PanelText(1), u"Disconnected");
  struct Case {
    std::u16string text, state;
  };
  // The rows run in order on one control, so a row that changes nothing shows the state of the row
  // before it. The note lacking the blank before "/>" has 25 characters, one fewer than the full
  // online note, and keeps Connected; the empty text does the same at the end. Case matters, and
  // text after a full online note does not.
  const Case cases[] = {
      {kOnline, u"Connected"},
      {u"<DTMInfo state='Online'/>", u"Connected"},  // 25 characters: unchanged
      {kOffline, u"Disconnected"},
      {u"<dtminfo state='online' />", u"Disconnected"},
      {u"<DTMInfo dataSetState='modified' />", u"Disconnected"},
      {u"<DTMInfo state='Online' /> and more", u"Connected"},
      {u"", u"Connected"},
  };
  for (const Case& c : cases) {
    // The panel is filled first so that its clearing can be seen: a state answer ends the status
    // text even when it leaves the state as it was.
    control->StatusBar().SetPanelText(4, u"busy");
    Answer(0, c.text);
    EXPECT_EQ(control->connectionState, c.state) << Narrow(c.text);
    EXPECT_EQ(control->StatusBar().PanelText(1), c.state);
    EXPECT_EQ(control->StatusBar().PanelText(4), u"");
  }
}

TEST_F(ControlTest, StartUpReadsStateThenIdentificationOnce) {
  // The two steps pin the delay to exactly 2000 ms: nothing at 1999, both reads one millisecond
  // later.
  Advance(1999);
  EXPECT_TRUE(dtm->requests.empty());
  Advance(1);
  ASSERT_EQ(dtm->requests.size(), 2u);
  EXPECT_EQ(dtm->requests[0].code, u"90");
  EXPECT_EQ(dtm->requests[1].code, u"1");
  for (const Request& request : dtm->requests) {
    const auto attributes = AttributesOf(request.document);
    EXPECT_EQ(attributes.size(), 36u);
    for (const auto& [name, value] : attributes) EXPECT_EQ(value, u"None") << Narrow(name);
  }
  EXPECT_EQ(control->StatusBar().PanelText(4), u"");  // no state answer yet
  Advance(10000);
  EXPECT_EQ(dtm->requests.size(), 2u);
}

// With nothing opened the identification page comes first; its answer shows it while it is the page
// named, and never takes the user from a page opened meanwhile.
TEST_F(ControlTest, TheIdentificationAnswerShowsItsPageOnlyWhileItIsTheOneNamed) {
  Advance(2000);
  EXPECT_EQ(control->pageName, u"Identification");
  ClickNode(u"Factory");
  control->WriteButton().SetEnabled(false);
  // 0x41 is "A". The field is filled although its page is hidden, so the answer is used in full
  // and just the page switch is left out.
  Answer(100, Reply({{u"PHYTag", u"41"}}));
  EXPECT_TRUE(control->Frame(u"frmFactory").Visible());
  EXPECT_FALSE(control->Frame(u"frmInfo").Visible());
  EXPECT_EQ(control->pageName, u"Factory");
  EXPECT_EQ(control->Txt(53).Text(), u"A");

  ClickNode(u"Device Identification");
  // Write is disabled by hand so that the last check proves the answer enabled it.
  control->WriteButton().SetEnabled(false);
  Answer(100, Reply({{u"PHYTag", u"42"}}));
  EXPECT_TRUE(control->Frame(u"frmInfo").Visible());
  EXPECT_EQ(control->pageName, u"Identification");
  EXPECT_TRUE(control->WriteButton().Enabled());
}

}  // namespace
}  // namespace krg60ui_test
