// One DeviceAccessLock for every KRG60PDTM instance of the process: a page of one instance does not
// reach its device while an upload of another holds the lock; and a transfer no worker takes is
// refused.
#include "krg60_fixture.h"
#include "simulator/profiles/krg60_profile.h"

namespace krg60::test {
namespace {

using AccessLockTest = Krg60Test;

TEST_F(AccessLockTest, APageOfASecondInstanceWaitsForTheUploadOfTheFirst) {
  constexpr std::uint8_t kOther = 9;
  bus_.Plug(kOther, sim::Krg60Profile());
  com::ComPtr<Dtm> other = CreateDtm();
  ASSERT_TRUE(other);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(other->InitNew(), S_OK);
  ASSERT_EQ(other->Environment(u"KRG60_2", frame_.get(), &ok), S_OK);
  ASSERT_EQ(other->InitNew(DeviceTypeText(), &ok), S_OK);
  ASSERT_EQ(other->Config(u"", &ok), S_OK);
  other->Core().BusInformation().SetBusAddress(kOther);
  auto otherChannel = sim::CSimulatedChannel::Create(bus_);
  ASSERT_EQ(other->SetCommunication(otherChannel.get(), &ok), S_OK);
  ASSERT_TRUE(WaitUntil([&] { return other->Core().GetStateText() == u"Connected"; }));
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

  ASSERT_EQ(other->PrepareToReleaseCommunication(&ok), S_OK);
  ASSERT_TRUE(FrameLog().WaitFor("OnPreparedToReleaseCommunication"));
  other->ReleaseCommunication(&ok);
  other->PrepareToRelease(&ok);
}

TEST_F(AccessLockTest, ATransferRequestWithoutAWorkerIsAnsweredFalse) {
  EXPECT_FALSE(RequestUpload(u"up"));
  EXPECT_FALSE(RequestDownload(u"down"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(FrameLog().Count("OnUploadFinished") + FrameLog().Count("OnDownloadFinished"), 0u);
}

}  // namespace
}  // namespace krg60::test
