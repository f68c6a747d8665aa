// The frame's side of FDT as a DTM meets it, and the terminal it prints to.
#include "frame/host/frame_site.h"

#include <gtest/gtest.h>

#include <sstream>

namespace frame {
namespace {

// The title, message type, default button and line text each come back in the printed lines or in
// the answer, so a change here must be carried into those expectations.
constexpr char16_t kMessage[] =
    u"<FDT xmlns='x-schema:FDTUserMessageSchema.xml'><UserMessage title='Zodidivu RAD' "
    u"messageType='messageExclamation' buttons='buttonsOk' defaultButton='buttonOk'>"
    u"<Line text='Upload failed. Please ensure that the DTM is online.'/></UserMessage></FDT>";

// Output and error go to one stream, so a test sees everything printed in order. Members are built
// in this order and destroyed in reverse: the console is made from the stream and the site from
// the console, so the order must stay.
class FrameSite : public ::testing::Test {
 protected:
  std::ostringstream out_;
  Console console_{out_, out_, false};
  com::ComPtr<CFrameSite> site_ = CFrameSite::Create(console_);
};

TEST_F(FrameSite, AUserDialogIsPrintedAndAnsweredWithItsDefaultButtonOrTheChosenOne) {
  site_->SetLabel(u"DTM1", "DTM1 KRN40");
  std::u16string answer;
  ASSERT_EQ(site_->UserDialog(u"DTM1", kMessage, &answer), S_OK);
  EXPECT_EQ(answer, u"buttonOk");
  EXPECT_EQ(out_.str(),
            "DTM1 KRN40: message \"Zodidivu RAD\" (messageExclamation)\n"
            "DTM1 KRN40:   Upload failed. Please ensure that the DTM is online.\n");
  // A chosen answer takes precedence over the dialog's own default. The second message is not XML:
  // it is printed as it came, and the call still succeeds and gives the chosen answer.
  site_->SetDialogAnswer(u"buttonCancel");
  ASSERT_EQ(site_->UserDialog(u"DTM1", u"not xml", &answer), S_OK);
  EXPECT_EQ(answer, u"buttonCancel");
  EXPECT_NE(out_.str().find("DTM1 KRN40: message: not xml"), std::string::npos);
  EXPECT_EQ(site_->Dialogs().size(), 2u);
}

TEST_F(FrameSite, ADataSetHasOneHolderAtATime) {
  VARIANT_BOOL granted = VARIANT_FALSE, released = VARIANT_FALSE;
  site_->LockDataSet(u"DTM1", &granted);
  EXPECT_EQ(granted, VARIANT_TRUE);
  // The lock does not nest: a second request under the same tag is refused too, while DTM2 below
  // gets its own lock independently.
  site_->LockDataSet(u"DTM1", &granted);
  EXPECT_EQ(granted, VARIANT_FALSE);
  site_->LockDataSet(u"DTM2", &granted);
  EXPECT_EQ(granted, VARIANT_TRUE);
  site_->UnlockDataSet(u"DTM1", &released);
  EXPECT_EQ(released, VARIANT_TRUE);
  // The first unlock already gave the lock back, so a repeated one reports false; the data set can
  // then be locked again.
  site_->UnlockDataSet(u"DTM1", &released);
  EXPECT_EQ(released, VARIANT_FALSE);
  site_->LockDataSet(u"DTM1", &granted);
  EXPECT_EQ(granted, VARIANT_TRUE);
}

TEST_F(FrameSite, SaveRequestsAreAcceptedAndTransfersRememberedByInvokeId) {
  VARIANT_BOOL accepted = VARIANT_FALSE;
  site_->SaveRequest(u"DTM3", &accepted);
  EXPECT_EQ(accepted, VARIANT_TRUE);
  EXPECT_EQ(site_->SaveRequests(), std::vector<std::u16string>{u"DTM3"});
  site_->OnUploadFinished(u"up-1", VARIANT_FALSE);
  site_->OnDownloadFinished(u"down-1", VARIANT_TRUE);
  EXPECT_EQ(site_->TransferResult(u"up-1"), std::optional<bool>(false));
  EXPECT_EQ(site_->TransferResult(u"down-1"), std::optional<bool>(true));
  // An unknown invoke id gives no value, which keeps "not finished" apart from a transfer that
  // finished with false.
  EXPECT_FALSE(site_->TransferResult(u"other").has_value());
}

// A release is answered only by a notice told after the frame asked for it: the one an earlier
// release of the DTM left answers no later one, of the communication or of the DTM.
TEST_F(FrameSite, AReleaseIsAnsweredOnlyByANoticeToldAfterItWasAskedFor) {
  // Member pointers let one body check both kinds of release, since the two differ only in the
  // methods called.
  struct Release {
    const char* name;
    void (CFrameSite::*await)(const std::u16string&);
    HRESULT (CFrameSite::*tell)(const std::u16string&);
    bool (CFrameSite::*prepared)(const std::u16string&) const;
  };
  for (const Release& release :
       {Release{"communication", &CFrameSite::AwaitPreparedToReleaseCommunication,
                &CFrameSite::OnPreparedToReleaseCommunication, &CFrameSite::IsPreparedToReleaseCommunication},
        Release{"DTM", &CFrameSite::AwaitPreparedToRelease, &CFrameSite::OnPreparedToRelease,
                &CFrameSite::IsPreparedToRelease}}) {
    SCOPED_TRACE(release.name);
    CFrameSite& site = *site_;
    (site.*release.await)(u"DTM1");
    EXPECT_FALSE((site.*release.prepared)(u"DTM1"));
    (site.*release.tell)(u"DTM1");
    EXPECT_TRUE((site.*release.prepared)(u"DTM1"));
    (site.*release.await)(u"DTM1");  // the next release
    // Asking again discards the notice told for the previous release; if it stayed, this check
    // would pass before the DTM had answered.
    EXPECT_FALSE((site.*release.prepared)(u"DTM1"));
    (site.*release.tell)(u"DTM2");  // another DTM's notice
    EXPECT_FALSE((site.*release.prepared)(u"DTM1"));
    (site.*release.tell)(u"DTM1");
    EXPECT_TRUE((site.*release.prepared)(u"DTM1"));
  }
}

TEST(ConsoleOutput, APlainProgressBarPrintsEachTenthOnceAndTheTerminalOneRedrawsInPlace) {
  std::ostringstream plain;
  Console lines(plain, plain, false);
  // 3 and 9 lie in the same tenth as 0 and print nothing. 55 prints although 50 never came, with
  // 11 of the 20 cells filled (55 * 20 / 100).
  for (int percent : {0, 3, 9, 10, 55, 100}) lines.Progress("DTM1", "Upload", percent, true);
  EXPECT_EQ(plain.str(),
            "[....................]   0 % DTM1 Upload\n"
            "[##..................]  10 % DTM1 Upload\n"
            "[###########.........]  55 % DTM1 Upload\n"
            "[####################] 100 % DTM1 Upload\n");

  std::ostringstream terminal;
  Console tty(terminal, terminal, true);
  // 40 percent fills 8 of 20 cells. The carriage return redraws over the old bar and the escape
  // sequence clears what is left of the line. The bar ends without a line break, so the next full
  // line has to supply one first.
  tty.Progress("DTM1", "", 40, true);
  tty.Line("done");
  EXPECT_EQ(terminal.str(), "\r[########............]  40 % DTM1\033[K\ndone\n");
}

}  // namespace
}  // namespace frame
