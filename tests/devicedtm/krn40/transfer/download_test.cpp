// The whole-set download against a simulated KRN40-P: the writes that reach the device, the progress
// between them, and what the frame is told.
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

constexpr char16_t kDownloadFailedText[] =
    u"Download failed. Please ensure that the DTM is online with the correct device address, and the "
    u"physical device is connected properly.";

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
  void ExpectFailureReported(const std::u16string& invokeId) {
    ExpectFailure("OnDownloadFinished", u"Download failed!", kDownloadFailedText, invokeId);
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

// One write that does not reach the device fails the download; every other write is still made in
// order, with the whole progress sequence.
struct FailingWriteCase {
  const char* name;
  std::size_t row;                      // 0-based transfer row
  std::optional<std::u16string> value;  // the data set's text; none: a new, well-formed value
  bool deviceRefuses;                   // the parameter is read-only in the device
};
void PrintTo(const FailingWriteCase& c, std::ostream* out) {
  *out << c.name;
}

class FailingWrite : public DownloadTest, public testing::WithParamInterface<FailingWriteCase> {};

TEST_P(FailingWrite, FailsTheDownloadAndWritesTheRest) {
  const FailingWriteCase& c = GetParam();
  if (c.deviceRefuses) {
    sim::CSimulatedSlave slave = sim::CSimulatedSlave::FromProfile(sim::Krn40Profile());
    const TransferRow& row = TransferRows()[c.row];
    slave.SetParameter(row.slot, row.index, *com::HexToBytes(DeviceValue(c.row)), false);
    bus_.Plug(kAddress, slave);
  }
  Connect();
  SetNewValues();
  if (c.value) Variable(c.row + 1).SetValue(*c.value);
  ASSERT_TRUE(RequestDownload(u"download-1"));
  WaitFinished("OnDownloadFinished");

  // A malformed value never leaves the DTM; a refused one reaches the device and is turned down.
  std::vector<std::size_t> written;
  for (const sim::AccessRecord& access : Accesses()) {
    for (std::size_t k = 0; k < kTransferCount; ++k) {
      if (TransferRows()[k].slot == access.slot && TransferRows()[k].index == access.index)
        written.push_back(k);
    }
  }
  std::vector<std::size_t> expected;
  for (std::size_t k = 0; k < kTransferCount; ++k) {
    if (k != c.row || c.deviceRefuses) expected.push_back(k);
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(bus_.Value(kAddress, TransferRows()[c.row].slot, TransferRows()[c.row].index),
            com::HexToBytes(DeviceValue(c.row)))
      << "the device keeps its value";
  EXPECT_EQ(frame_->Reports().size(), kDownloadProgress.size());
  ExpectFailureReported(u"download-1");
  ExpectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(Krn40, FailingWrite,
                         testing::Values(FailingWriteCase{"DeviceRefusesFirst", 0, std::nullopt, true},
                                         FailingWriteCase{"DeviceRefusesLast", 119, std::nullopt, true},
                                         FailingWriteCase{"NoneText", 20, u"None", false},
                                         FailingWriteCase{"OddLength", 82, u"0000000", false},
                                         FailingWriteCase{"NotHex", 4, u"00G0", false},
                                         FailingWriteCase{"Empty", 60, u"", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace krn40::test
