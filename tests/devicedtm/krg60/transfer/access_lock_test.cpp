// One DeviceAccessLock for every KRG60PDTM instance of the process: a page of one instance does not
// reach its device while an upload of another holds the lock; and a transfer no worker takes is
// refused.
#include <condition_variable>
#include <mutex>

#include "krg60_fixture.h"
#include "simulator/profiles/krg60_profile.h"

namespace krg60::test {
namespace {

class AccessLockTest : public Krg60Test {
 protected:
  static constexpr std::uint8_t kOther = 9;

  // A second instance of the library, connected to a KRG60-P of its own at kOther; null (and a
  // failed test) when a step failed.
  com::ComPtr<Dtm> ConnectOther() {
    bus_.Plug(kOther, sim::Krg60Profile());
    com::ComPtr<Dtm> other = CreateDtm();
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (!other || other->InitNew() != S_OK || other->Environment(u"KRG60_2", frame_.get(), &ok) != S_OK ||
        other->InitNew(DeviceTypeText(), &ok) != S_OK || other->Config(u"", &ok) != S_OK) {
      ADD_FAILURE() << "the second instance could not be set up";
      return {};
    }
    other->Core().BusInformation().SetBusAddress(kOther);
    otherChannel_ = sim::CSimulatedChannel::Create(bus_);
    EXPECT_EQ(other->SetCommunication(otherChannel_.get(), &ok), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return other->Core().GetStateText() == u"Connected"; }));
    return other;
  }
  void ReleaseOther(Dtm& other) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(other.PrepareToReleaseCommunication(&ok), S_OK);
    ASSERT_TRUE(FrameLog().WaitFor("OnPreparedToReleaseCommunication"));
    other.ReleaseCommunication(&ok);
    other.PrepareToRelease(&ok);
  }

  com::ComPtr<sim::CSimulatedChannel> otherChannel_;
};

TEST_F(AccessLockTest, APageOfASecondInstanceWaitsForTheUploadOfTheFirst) {
  com::ComPtr<Dtm> other = ConnectOther();
  ASSERT_TRUE(other);
  Connect();
  bus_.ClearAccessLogs();

  bus_.HangAccesses(kAddress);
  ASSERT_TRUE(RequestUpload(u"up"));
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  std::u16string reply;
  ASSERT_EQ(other->RequestRead(u"39", RequestDocument(), &reply), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(bus_.AccessLog(kOther).empty()) << "the page ran while the upload held the lock";
  bus_.ReleaseHang(kAddress);
  WaitFinished("OnUploadFinished");
  ASSERT_TRUE(WaitUntil([&] { return bus_.AccessLog(kOther).size() == 1; }));
  EXPECT_EQ(Accesses().size(), 36u);

  ReleaseOther(*other);
}

TEST_F(AccessLockTest, AFailureDialogHeldOpenHoldsNoPageOfASecondInstance) {
  com::ComPtr<Dtm> other = ConnectOther();
  ASSERT_TRUE(other);
  Connect();
  bus_.ClearAccessLogs();

  // The user keeps the first instance's failure dialog open until the second one's page has run.
  std::mutex gate;
  std::condition_variable closed;
  bool close = false, open = false;
  frame_->OnCall("UserDialog", [&] {
    std::unique_lock lock(gate);
    open = true;
    closed.notify_all();
    closed.wait_for(lock, std::chrono::seconds(10), [&] { return close; });
  });
  bus_.Unplug(kAddress);  // every read of the upload fails
  ASSERT_TRUE(RequestUpload(u"up"));
  {
    std::unique_lock lock(gate);
    ASSERT_TRUE(closed.wait_for(lock, std::chrono::seconds(10), [&] { return open; }));
  }
  std::u16string reply;
  ASSERT_EQ(other->RequestRead(u"39", RequestDocument(), &reply), S_OK);
  EXPECT_TRUE(WaitUntil([&] { return bus_.AccessLog(kOther).size() == 1; }))
      << "the page waited for the dialog";
  {
    std::lock_guard lock(gate);
    close = true;
    closed.notify_all();
  }
  WaitFinished("OnUploadFinished");
  // What the frame hears of the failed upload, and its order, is the one of a dialog that holds the
  // lock: the error message, the dialog, the finished notice, then the data-set lock given back.
  std::vector<std::string> closing;
  for (const krn::test::RecordedCall& call : FrameLog().Calls())
    if (call.method == "OnErrorMessage" || call.method == "UserDialog" || call.method == "OnUploadFinished" ||
        call.method == "UnlockDataSet")
      closing.push_back(call.method);
  EXPECT_EQ(closing,
            (std::vector<std::string>{"OnErrorMessage", "UserDialog", "OnUploadFinished", "UnlockDataSet"}));

  ReleaseOther(*other);
}

TEST_F(AccessLockTest, ATransferRequestWithoutAWorkerIsAnsweredFalse) {
  EXPECT_FALSE(RequestUpload(u"up"));
  EXPECT_FALSE(RequestDownload(u"down"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(FrameLog().Count("OnUploadFinished") + FrameLog().Count("OnDownloadFinished"), 0u);
}

}  // namespace
}  // namespace krg60::test
