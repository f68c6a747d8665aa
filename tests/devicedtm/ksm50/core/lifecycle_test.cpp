// What the frame is told while the communication comes and goes (the functions document and the
// online state always those of the state the instance is in), and a frame that lets go of the DTM
// or of its communication from inside a notification the DTM sends.
#include <atomic>
#include <thread>

#include "devicedtm/family/description_documents.h"
#include "devicedtm/family/online_state.h"
#include "dtmbase/language_support.h"
#include "ksm50_fixture.h"

namespace ksm50::test {
namespace {

using krn::test::WaitUntil;

class LifecycleTest : public Ksm50Test {
 protected:
  std::u16string Functions() {
    std::u16string functions;
    EXPECT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
    return functions;
  }
  // The answer to read 90: the first state note after those already delivered (the empty reply of
  // an earlier page command may still come between).
  std::u16string OnlineState() {
    const std::size_t before = PageUpdates().size();
    EXPECT_EQ(Read(u"90"), S_OK);
    std::u16string state = u"no reply";
    EXPECT_TRUE(WaitUntil([&] {
      const auto updates = PageUpdates();
      for (std::size_t k = before; k < updates.size(); ++k)
        if (updates[k].second.starts_with(u"<DTMInfo state=")) {
          state = updates[k].second;
          break;
        }
      return state != u"no reply";
    }));
    return state;
  }
  // Waits until no object but the test holds the frame: every DTM that used it has ended.
  bool WaitUntilTheDtmEnded() {
    return WaitUntil([&] {
      PumpApartment();
      return frame_->RefCount() == 1;
    });
  }
};

TEST_F(LifecycleTest, ALanguageChangeWhileConnectedPublishesTheOnlineFunctions) {
  const std::u16string language = CLanguageSupportImpl::Instance().CurrentLanguage();
  Connect();
  const std::size_t changes = frame_->Log().Count("OnFunctionChanged");
  Core().Callback_SetLanguage(language == u"1031" ? u"1033" : u"1031");
  EXPECT_EQ(frame_->Log().Count("OnFunctionChanged"), changes + 1);
  EXPECT_EQ(Functions(), OnlineFunctionsDocument());
  Core().Callback_SetLanguage(language);
  EXPECT_EQ(Functions(), OnlineFunctionsDocument());
}

TEST_F(LifecycleTest, AReleaseBegunDuringTheConnectLeavesTheOfflineFunctionsAndState) {
  bus_.HangAccesses(kAddress);
  Connect(false);
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));  // the connect is under way
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&ok), S_OK);
  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(frame_->Log().WaitFor("OnPreparedToReleaseCommunication"));
  EXPECT_EQ(Functions(), OfflineFunctionsDocument());
  EXPECT_EQ(Core().GetStateText(), kStateTextDisconnected);
  EXPECT_EQ(OnlineState(), kOnlineStateOffline);
}

TEST_F(LifecycleTest, AReleaseRightAfterSettingTheCommunicationAlwaysEndsOffline) {
  // However the release and the queued connect interleave, the instance ends offline.
  for (int round = 0; round < 10; ++round) {
    const std::size_t prepared = frame_->Log().Count("OnPreparedToReleaseCommunication");
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm_->SetCommunication(channel_.get(), &ok), S_OK);
    ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&ok), S_OK);
    ASSERT_TRUE(frame_->Log().WaitFor("OnPreparedToReleaseCommunication", prepared + 1));
    EXPECT_EQ(Functions(), OfflineFunctionsDocument()) << "round " << round;
    EXPECT_EQ(OnlineState(), kOnlineStateOffline) << "round " << round;
    ASSERT_EQ(dtm_->ReleaseCommunication(&ok), S_OK);
  }
}

TEST_F(LifecycleTest, AnAbortFromTheParentMakesTheOnlineStateOffline) {
  Connect();
  EXPECT_EQ(OnlineState(), kOnlineStateOnline);
  channel_->AbortConnections();
  EXPECT_EQ(OnlineState(), kOnlineStateOffline);
}

TEST_F(LifecycleTest, AFrameThatLetsGoOfTheDtmInsideOnUploadFinishedEndsItOnItsOwnThread) {
  Connect();
  com::ComPtr<Dtm> held = std::move(dtm_);
  Dtm* dtm = held.get();
  std::atomic<bool> prepared{false}, pumped{false}, dropped{false};
  frame_->OnCall("OnUploadFinished", [&] {
    VARIANT_BOOL ok = VARIANT_FALSE;
    dtm->PrepareToRelease(&ok);
    prepared = true;
    while (!pumped) std::this_thread::yield();  // the frame's thread ends the base part meanwhile
    held.reset();                               // the last reference, dropped on the DTM's worker
    dropped = true;
  });
  VARIANT_BOOL result = VARIANT_FALSE;
  ASSERT_EQ(dtm->UploadRequest(u"up", u"", &result), S_OK);
  ASSERT_TRUE(WaitUntil([&] { return prepared.load(); }));
  PumpApartment();
  pumped = true;
  ASSERT_TRUE(WaitUntil([&] { return dropped.load(); }));
  // The object ends at the frame thread's next pump, once the worker has returned from the upload.
  EXPECT_TRUE(WaitUntilTheDtmEnded());
  EXPECT_EQ(frame_->Log().Count("OnUploadFinished"), 1u);
}

TEST_F(LifecycleTest, AFrameThatEndsTheDtmInsideTheNoticeOfAReleaseWithoutShutdownThread) {
  Connect();
  com::ComPtr<Dtm> held = std::move(dtm_);
  Dtm* dtm = held.get();
  frame_->OnCall("OnPreparedToReleaseCommunication", [&] {
    VARIANT_BOOL ok = VARIANT_FALSE;
    dtm->PrepareToRelease(&ok);
    PumpApartment();
    held.reset();  // the last reference: the DTM ends inside its own notice
  });
  CDeviceDtmCore::FailShutdownThreadForTests(true);
  VARIANT_BOOL ok = VARIANT_FALSE;
  const HRESULT hr = dtm->PrepareToReleaseCommunication(&ok);
  CDeviceDtmCore::FailShutdownThreadForTests(false);
  EXPECT_EQ(hr, S_OK);
  EXPECT_FALSE(held);
  EXPECT_EQ(frame_->Log().Count("OnPreparedToReleaseCommunication"), 1u);
  EXPECT_TRUE(WaitUntilTheDtmEnded());
}

TEST_F(LifecycleTest, AFrameThatReleasesTheCommunicationInsideOnUploadFinishedWithoutShutdownThread) {
  Connect();
  frame_->OnCall("OnUploadFinished", [&] {
    VARIANT_BOOL ok = VARIANT_FALSE;
    // On the worker, which then stops its own queue: it cannot wait for itself.
    EXPECT_EQ(dtm_->PrepareToReleaseCommunication(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
  });
  CDeviceDtmCore::FailShutdownThreadForTests(true);
  ASSERT_TRUE(RequestUpload(u"up"));
  ASSERT_TRUE(frame_->Log().WaitFor("OnPreparedToReleaseCommunication"));
  CDeviceDtmCore::FailShutdownThreadForTests(false);
  frame_->OnCall("OnUploadFinished", nullptr);
  WaitFinished("OnUploadFinished");
  EXPECT_EQ(Finished("OnUploadFinished"), (std::vector<std::vector<std::u16string>>{{u"up", u"1"}}));
  EXPECT_EQ(Functions(), OfflineFunctionsDocument());
  EXPECT_EQ(OnlineState(), kOnlineStateOffline);
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dtm_->ReleaseCommunication(&ok), S_OK);
}

}  // namespace
}  // namespace ksm50::test
