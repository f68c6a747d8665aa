// The reads a control still waits for: reads a DTM never answers do not pile up however long an
// observe tab polls it.
#include "control_fixture.h"

namespace krg60ui_test {
namespace {

// The DTM goes offline under a polling observe tab for an hour, then comes back: the poll's next
// answer fills its view, and what the control holds meanwhile stays bounded.
TEST_F(ControlTest, AnHourOfUnansweredPollsHoldsFewReadsAndTheNextAnswerStillFills) {
  PastStartUp();
  GoOnline();
  ClickNode(u"Observe");
  const std::u16string view = Reply({{u"PV", u"42C8000040"}});
  Answer(2500, view);
  dtm->stateNote = kOffline;
  for (int tick = 0; tick < 720; ++tick) Advance(5000);
  EXPECT_LE(control->pendingReads.size(), 64u);
  dtm->stateNote = kOnline;
  Advance(5000);
  control->Caption(u"lbPVValueTrd1").SetText(u"");
  Answer(2500, view);
  EXPECT_EQ(control->Caption(u"lbPVValueTrd1").Text(), u"100.000");
  EXPECT_TRUE(control->pendingReads.empty());
}

}  // namespace
}  // namespace krg60ui_test
