// The whole-set download against a simulated KRN40-P: the writes that reach the device, the progress
// between them, and what the frame is told. A refused write or malformed value, a lost device
// connection and requests in a row are in the family's every-device suite.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "com/text.h"
#include "devicedtm/krn40/transfer/transfer_rows.h"
#include "dtmbase/persistence/data_set_state.h"
#include "simulator/profiles/krn40_profile.h"
#include "transfer_fixture.h"

namespace krn40::test {
namespace {

// The reports and the writes before each: 0 before the first write, then after every second DI
// channel, after DO channel 1 and after the last write.
const std::vector<ProgressReport> kDownloadProgress = {{0, 0},   {10, 5},  {20, 15},  {30, 25},
                                                       {40, 35}, {50, 45}, {60, 55},  {70, 65},
                                                       {80, 75}, {90, 85}, {100, 120}};

// A value for row k that the device does not hold yet: its profile value with the top bit of the
// last byte flipped, so every row still differs from every other.
std::u16string NewValue(std::size_t k) {
  com::Bytes bytes = *com::HexToBytes(DeviceValue(k));
  bytes.back() ^= 0x80;
  return com::BytesToHex(bytes);
}

class DownloadTest : public TransferTest {
 protected:
  void SetNewValues() {
    for (std::size_t k = 0; k < kTransferCount; ++k) Variable(k + 1).SetValue(NewValue(k));
  }
};

TEST_F(DownloadTest, WritesTheWholeListInOrderWithProgressAndReportsSuccess) {
  Connect();
  SetNewValues();
  ASSERT_TRUE(RequestDownload(u"download-1"));
  WaitFinished("OnDownloadFinished");

  const auto accesses = Accesses();
  ASSERT_EQ(accesses.size(), kTransferCount);
  for (std::size_t k = 0; k < kTransferCount; ++k) {
    SCOPED_TRACE(Narrow(TransferRows()[k].name));
    EXPECT_EQ(accesses[k].kind, sim::AccessKind::Write);
    EXPECT_EQ(accesses[k].slot, TransferRows()[k].slot);
    EXPECT_EQ(accesses[k].index, TransferRows()[k].index);
    EXPECT_EQ(com::BytesToHex(accesses[k].bytes), NewValue(k));
    EXPECT_EQ(bus_.Value(kAddress, TransferRows()[k].slot, TransferRows()[k].index), accesses[k].bytes);
  }
  EXPECT_EQ(frame_->Reports(), kDownloadProgress);
  EXPECT_EQ(Finished("OnDownloadFinished"),
            (std::vector<std::vector<std::u16string>>{{u"download-1", u"1"}}));
  EXPECT_EQ(OutcomeCalls("OnDownloadFinished"), std::vector<std::string>{"OnDownloadFinished"});
  EXPECT_EQ(DataSetState(), kDataSetAllDataLoaded);
  EXPECT_EQ(FrameLog().Count("LockDataSet"), 0u) << "the download changes no stored value";
  for (std::size_t k = 0; k < kTransferCount; ++k) EXPECT_EQ(Variable(k + 1).GetValue(), NewValue(k));
  ExpectEndedCleanly();
}

}  // namespace
}  // namespace krn40::test
