// The offline page the user opened on KRG60PDTM over the simulated bus stays shown when the DTM
// answers the start-up identification read while it lets its communication go.
#include "control_on_krg60.h"

namespace {

using OfflinePageOnBus = krg60ui_e2e::ControlOnKrg60;

TEST_F(OfflinePageOnBus, ALateIdentificationAnswerLeavesTheOfflinePageShown) {
  Connect();
  bus_.HangAccesses(kAddress);
  Advance(2000);  // the start-up reads: the online state, then the identification the device holds
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  ASSERT_TRUE(PumpUntil([&] { return control->connectionState == u"Connected"; }));
  const std::size_t prepared = FrameLog().Count("OnPreparedToReleaseCommunication");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&ok), S_OK);

  // The click finds the DTM offline and opens the offline page instead.
  ASSERT_TRUE(control->Tree().ClickNode(u"Device Identification"));
  ASSERT_TRUE(PumpUntil([&] {
    return control->connectionState == u"Disconnected" && control->Frame(u"frmOffLineTrd").Visible();
  }));
  const auto identified = [&] {
    for (const auto& [code, text] : Replies())
      if (code == 100) return true;
    return false;
  };
  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(krg60::test::WaitUntil(identified));
  ASSERT_TRUE(FrameLog().WaitFor("OnPreparedToReleaseCommunication", prepared + 1));
  ASSERT_EQ(dtm_->ReleaseCommunication(&ok), S_OK);
  Env().Pump();

  EXPECT_TRUE(control->Frame(u"frmOffLineTrd").Visible());
  EXPECT_FALSE(control->Frame(u"frmInfo").Visible());
  EXPECT_FALSE(control->WriteButton().Enabled());
  EXPECT_TRUE(control->SaveButton().Enabled());
}

}  // namespace
