// Each page answer belongs to the one read that asked for it: however many reads are out, and
// whichever other control shares the DTM, an answer fills only the page of its own read, and an
// unchanged Write sends the block shown its own bytes.
#include <algorithm>

#include "com/text.h"
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

// Damping n s of analog input n, as the device answers it.
constexpr const char16_t* kPairingDamping[] = {u"",         u"3F800000", u"40000000", u"40400000",
                                               u"40800000", u"40A00000", u"40C00000", u"40E00000",
                                               u"41000000", u"41100000", u"41200000"};

std::u16string PairingChannel(int block) {
  return com::BytesToHex({static_cast<std::uint8_t>(block), 0x08});
}

// The basic settings of analog input `block`: its own channel (PV of its input) and damping.
std::u16string PairingBasicSettings(int block) {
  return Reply({{u"AITarget", u"08"},
                {u"AIActual", u"08"},
                {u"AIChannel", PairingChannel(block)},
                {u"AIDamping", kPairingDamping[block]},
                {u"AIScaleOutput", u"42C800000000000003E900"}});
}

std::u16string PairingDampingText(int block) {
  return com::FormatDecimal(block) + u".000";
}

TEST_F(ControlTest, EveryLateAnswerOfManyReadsOfOnePageFindsItsOwnBlock) {
  // The user moves through inputs 1 to 9 faster than the DTM answers, then back to `shown`.
  for (const int shown : {9, 1, 5}) {
    SCOPED_TRACE(shown);
    GoOnline();
    std::vector<int> asked;
    for (int block = 1; block <= 9; ++block) {
      ClickNode(u"Analog Input " + com::FormatDecimal(block));
      asked.push_back(block);
    }
    if (shown != 9) {
      ClickNode(u"Analog Input " + com::FormatDecimal(shown));
      asked.push_back(shown);
    }
    for (const int block : asked) Answer(300, PairingBasicSettings(block));
    EXPECT_EQ(control->Txt(29).Text(), PairingDampingText(shown));
    EXPECT_EQ(control->Combo(u"cmbChannel").Text(), u"PV");
    EXPECT_TRUE(control->pendingReads.empty());
    control->WriteButton().Click();
    const Request written = LastRequest();
    ASSERT_EQ(written.code, u"2");
    EXPECT_EQ(Attribute(written, 2), PairingChannel(shown));
    EXPECT_EQ(Attribute(written, 3), kPairingDamping[shown]);
    EXPECT_EQ(Attribute(written, 5), com::FormatDecimal(shown));
  }
}

TEST_F(ControlTest, AReadTheDtmTookWhileGoingOfflineStillFillsItsPage) {
  GoOnline();
  // The DTM is releasing its communication: it tells it is offline, yet answers what it took.
  dtm->stateNote = kOffline;
  dtm->takesReadsOffline = true;
  ClickNode(u"Analog Input 4");
  Env().Pump();
  EXPECT_EQ(control->connectionState, u"Disconnected");
  Answer(300, PairingBasicSettings(4));
  EXPECT_EQ(control->Txt(29).Text(), PairingDampingText(4));
}

// Two controls on one DTM, as a frame that opened online and offline parameterisation together has
// them: the DTM hands every answer to both.
class TwoControlsTest : public ControlTest {
 protected:
  TwoControlsTest() : other(new krg60ui::UserCntrl()) {
    VARIANT_BOOL linked = VARIANT_FALSE;
    other->Init(u"invoke-2", dtm.get(), &linked);
    EXPECT_EQ(linked, VARIANT_TRUE);
  }
  ~TwoControlsTest() override {
    VARIANT_BOOL released = VARIANT_FALSE;
    other->PrepareToRelease(&released);
  }
  // The DTM answers the oldest read of the code still waiting, whichever control sent it, and every
  // control gets the answer.
  void AnswerBoth(long code, const std::u16string& text) {
    std::u16string answer = text;
    auto& waiting = dtm->pageReads;
    const auto read = std::find_if(waiting.begin(), waiting.end(),
                                   [code](const RecordingDtm::PageRead& r) { return r.answer == code; });
    ASSERT_NE(read, waiting.end());
    answer = WithRequestId(text, read->id);
    waiting.erase(read);
    control->UpdateUI(code, answer);
    other->UpdateUI(code, answer);
    PumpBoth();
  }
  void PumpBoth() {
    Env().Pump();
    other->Window().Env().Pump();
  }
  // What `sender`'s Write puts into its request.
  Request WriteOf(krg60ui::UserCntrl& sender) {
    sender.WriteButton().Click();
    PumpBoth();
    const auto found = std::find_if(dtm->requests.rbegin(), dtm->requests.rend(),
                                    [](const Request& request) { return request.kind == u"write"; });
    return found == dtm->requests.rend() ? Request{} : *found;
  }

  com::ComPtr<krg60ui::UserCntrl> other;
};

TEST_F(TwoControlsTest, EachControlTakesOnlyTheAnswersOfItsOwnReads) {
  dtm->stateNote = kOnline;
  ClickNode(u"Device Identification");
  ASSERT_TRUE(other->Tree().ClickNode(u"Factory"));
  PumpBoth();
  ASSERT_EQ(other->connectionState, u"Connected");

  // The identification answer is the first control's: the other stays on its factory page.
  AnswerBoth(100, Reply({{u"PHYTag", u"41"}}));
  EXPECT_EQ(control->Txt(53).Text(), u"A");
  EXPECT_EQ(other->pageName, u"Factory");
  EXPECT_TRUE(other->Frame(u"frmFactory").Visible());
  EXPECT_FALSE(other->Frame(u"frmInfo").Visible());
  EXPECT_EQ(other->Txt(53).Text(), u"");
  // The factory answer is the other's: it fills nothing of the first control, nor ends its status.
  control->StatusBar().SetPanelText(4, krg60ui::kReading);
  AnswerBoth(4400,
             Reply({{u"BackupRestore", u"03"}, {u"GSDIdentNumber", u"01"}, {u"FactoryReset", u"0A98"}}));
  EXPECT_EQ(other->Combo(u"CmbGSD").Text(), u"Manufacturer Specific");
  EXPECT_EQ(control->Combo(u"CmbGSD").Text(), u"");
  EXPECT_EQ(control->StatusBar().PanelText(4), krg60ui::kReading);

  // Both open an analog input; the DTM answers input 3 first.
  ClickNode(u"Analog Input 3");
  ASSERT_TRUE(other->Tree().ClickNode(u"Analog Input 5"));
  PumpBoth();
  AnswerBoth(300, PairingBasicSettings(3));
  EXPECT_EQ(other->Txt(29).Text(), u"");
  AnswerBoth(300, PairingBasicSettings(5));
  EXPECT_EQ(control->Txt(29).Text(), PairingDampingText(3));
  EXPECT_EQ(other->Txt(29).Text(), PairingDampingText(5));

  for (const int block : {5, 3}) {
    SCOPED_TRACE(block);
    const Request written = WriteOf(block == 5 ? *other : *control);
    ASSERT_EQ(written.code, u"2");
    EXPECT_EQ(Attribute(written, 2), PairingChannel(block));
    EXPECT_EQ(Attribute(written, 3), kPairingDamping[block]);
    EXPECT_EQ(Attribute(written, 5), com::FormatDecimal(block));
  }
}

}  // namespace
}  // namespace krg60ui_test
