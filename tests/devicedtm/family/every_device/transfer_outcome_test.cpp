// How a whole-set transfer of every device ends as the frame sees it: refused without the
// communication, finished with success against a device that answers every access.
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"

namespace family::test {
namespace {

using TransferOutcome = EveryDevice;

TEST_P(TransferOutcome, WithoutTheCommunicationBothTransfersAreRefused) {
  VARIANT_BOOL result = VARIANT_TRUE;
  EXPECT_EQ(dtm_.online->UploadRequest(u"up", u"", &result), S_OK);
  EXPECT_EQ(result, VARIANT_FALSE);
  result = VARIANT_TRUE;
  EXPECT_EQ(dtm_.online->DownloadRequest(u"down", u"", &result), S_OK);
  EXPECT_EQ(result, VARIANT_FALSE);
  EXPECT_EQ(FrameLog().Count("OnUploadFinished") + FrameLog().Count("OnDownloadFinished"), 0u);
}

TEST_P(TransferOutcome, BothTransfersOnAnAnsweringDeviceFinishWithSuccessAndNoMessage) {
  Connect();
  VARIANT_BOOL result = VARIANT_FALSE;
  ASSERT_EQ(dtm_.online->UploadRequest(u"up", u"", &result), S_OK);
  ASSERT_NE(result, VARIANT_FALSE);
  ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), "OnUploadFinished", 1, GetParam().accessLock()));
  ASSERT_EQ(dtm_.online->DownloadRequest(u"down", u"", &result), S_OK);
  ASSERT_NE(result, VARIANT_FALSE);
  ASSERT_TRUE(krn::test::WaitForTransferEnd(FrameLog(), "OnDownloadFinished", 1, GetParam().accessLock()));
  EXPECT_EQ(krn::test::OutcomeCalls(FrameLog(), "OnUploadFinished"),
            (std::vector<std::string>{"OnUploadFinished"}));
  EXPECT_EQ(krn::test::CallArguments(FrameLog(), "OnUploadFinished"),
            (std::vector<std::vector<std::u16string>>{{u"up", u"1"}}));
  EXPECT_EQ(krn::test::CallArguments(FrameLog(), "OnDownloadFinished"),
            (std::vector<std::vector<std::u16string>>{{u"down", u"1"}}));
  // Every device variable with an address was read and then written.
  std::size_t reads = 0, writes = 0;
  for (const sim::AccessRecord& record : bus_.AccessLog(kAddress))
    (record.kind == sim::AccessKind::Write ? writes : reads) += 1;
  EXPECT_EQ(reads, Table().size() - 1);
  EXPECT_EQ(writes, Table().size() - 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, TransferOutcome, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
