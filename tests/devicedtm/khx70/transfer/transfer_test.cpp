// The whole-set upload and download against the simulated KHX70-PP: the 26 variables at their
// addresses in the list's order, the progress between them, the reply to the controls and what the
// frame is told, for runs that succeed. How a transfer fails (a failed read or write, a malformed
// value, a missing device connection, a refused data-set lock) is in the family's every-device suite.
#include "com/stream.h"
#include "com/text.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "khx70_fixture.h"
#include "simulator/bus/simulated_slave.h"
#include "simulator/profiles/khx70_profile.h"

namespace khx70::test {
namespace {

struct Row {
  std::u16string name;
  std::uint8_t slot;
  std::uint8_t index;
};

// The transfer list: data-set order, sensor connection before reference-junction
// type and output scale before the two bias values in each transducer block.
const std::vector<Row> kRows = {
    {u"TargetAI1", 1, 21},
    {u"OutScaleAI1", 1, 28},
    {u"ChannelAI1", 1, 30},
    {u"DampingAI1", 1, 32},
    {u"FailSafeTypeAI1", 1, 33},
    {u"FailSafeValueAI1", 1, 34},
    {u"TargetAI2", 2, 21},
    {u"OutScaleAI2", 2, 28},
    {u"ChannelAI2", 2, 30},
    {u"DampingAI2", 2, 32},
    {u"FailSafeTypeAI2", 2, 33},
    {u"FailSafeValueAI2", 2, 34},
    {u"MeasuredTypeTRD1", 3, 28},
    {u"SensorTypeTRD1", 3, 30},
    {u"SensorConnectionTRD1", 3, 52},
    {u"RjTypeTRD1", 3, 50},
    {u"OutScaleTRD1", 3, 78},
    {u"Channel1TRD1", 3, 35},
    {u"Channel2TRD1", 3, 36},
    {u"MeasuredTypeTRD2", 4, 28},
    {u"SensorTypeTRD2", 4, 30},
    {u"SensorConnectionTRD2", 4, 52},
    {u"RjTypeTRD2", 4, 50},
    {u"OutScaleTRD2", 4, 78},
    {u"Channel1TRD2", 4, 35},
    {u"Channel2TRD2", 4, 36},
};

// Upload: 0 before the first read, then 10 after every second read up to row 18, 100 after storing.
const std::vector<ProgressReport> kUploadProgress = {
    {0, 0}, {10, 2}, {20, 4}, {30, 6}, {40, 8}, {50, 10}, {60, 12}, {70, 14}, {80, 16}, {90, 18}, {100, 26}};
// Download: 0 before the first write, then after writes 2, 4, 6, 8, 10, 13, 17, 20, 23 and 26.
const std::vector<ProgressReport> kDownloadProgress = {
    {0, 0}, {10, 2}, {20, 4}, {30, 6}, {40, 8}, {50, 10}, {60, 13}, {70, 17}, {80, 20}, {90, 23}, {100, 26}};

class TransferTest : public Khx70Test {
 protected:
  void ExpectAccessesInListOrder(sim::AccessKind kind) {
    const auto accesses = TakeAccesses();
    ASSERT_EQ(accesses.size(), kRows.size());
    for (std::size_t k = 0; k < kRows.size(); ++k) {
      SCOPED_TRACE(Narrow(kRows[k].name));
      EXPECT_EQ(accesses[k].kind, kind);
      EXPECT_EQ(accesses[k].slot, kRows[k].slot);
      EXPECT_EQ(accesses[k].index, kRows[k].index);
    }
  }
};

TEST_F(TransferTest, UploadReadsTheListStoresItAnswersTheControlsAndReportsSuccess) {
  Connect();
  ASSERT_TRUE(RequestUpload(u"up-1"));
  WaitFinished("OnUploadFinished");
  ExpectAccessesInListOrder(sim::AccessKind::Read);
  EXPECT_EQ(frame_->Reports(), kUploadProgress);
  std::vector<TagValue> expected;
  for (std::size_t k = 0; k < kRows.size(); ++k) {
    const std::u16string device = SlaveValue(kRows[k].slot, kRows[k].index);
    EXPECT_EQ(Value(k + 1), device) << Narrow(kRows[k].name);
    expected.push_back({kRows[k].name, device});
  }
  EXPECT_EQ(Value(0), u"0000");  // PVTypeTRD never reaches the device
  std::vector<std::u16string> replies;
  for (const auto& [code, text] : ControlUpdates())
    if (code == 9100) replies.push_back(text);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(ReplyElements(replies[0]), expected);
  EXPECT_EQ(OutcomeCalls("OnUploadFinished"), std::vector<std::string>{"OnUploadFinished"});
  EXPECT_EQ(Finished("OnUploadFinished"), (std::vector<std::vector<std::u16string>>{{u"up-1", u"1"}}));
  EXPECT_EQ(Core().GetPersistenceManager().GetDataSetState(), kDataSetAllDataLoaded);
  EXPECT_GE(FrameLog().Count("SaveRequest"), 1u);
  EXPECT_EQ(FrameLog().Count("LockDataSet"), FrameLog().Count("UnlockDataSet"));
}

// An upload that reads what the data set holds already marks nothing modified and asks for no save.
TEST_F(TransferTest, AnUploadOfUnchangedValuesAsksForNoSave) {
  Connect();
  ASSERT_TRUE(RequestUpload(u"up-a"));
  WaitFinished("OnUploadFinished");
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  ASSERT_EQ(dtm_->Save(stream.get(), true), S_OK);  // the frame stores the uploaded data set
  const std::size_t saves = FrameLog().Count("SaveRequest");
  ASSERT_TRUE(RequestUpload(u"up-b"));
  WaitFinished("OnUploadFinished", 2);
  EXPECT_EQ(FrameLog().Count("SaveRequest"), saves);
  EXPECT_EQ(dtm_->IsDirty(), S_FALSE);
  EXPECT_EQ(Finished("OnUploadFinished").back(), (std::vector<std::u16string>{u"up-b", u"1"}));
}

TEST_F(TransferTest, DownloadWritesEveryVariableInListOrderAndReportsSuccess) {
  Connect();
  std::vector<std::u16string> values;
  for (std::size_t k = 0; k < kRows.size(); ++k) {
    // Values of the device's lengths, distinct from what it holds.
    std::u16string value = SlaveValue(kRows[k].slot, kRows[k].index);
    value.back() = value.back() == u'F' ? u'E' : u'F';
    values.push_back(value);
  }
  ASSERT_EQ(Write(u"92", RequestDocument(values)), S_OK);
  ASSERT_TRUE(RequestDownload(u"down-1"));
  WaitFinished("OnDownloadFinished");
  const auto accesses = bus_.AccessLog(kAddress);
  ExpectAccessesInListOrder(sim::AccessKind::Write);
  for (std::size_t k = 0; k < kRows.size(); ++k) {
    EXPECT_EQ(com::BytesToHex(accesses[k].bytes), values[k]) << Narrow(kRows[k].name);
    EXPECT_EQ(SlaveValue(kRows[k].slot, kRows[k].index), values[k]);
  }
  EXPECT_EQ(frame_->Reports(), kDownloadProgress);
  EXPECT_EQ(OutcomeCalls("OnDownloadFinished"), std::vector<std::string>{"OnDownloadFinished"});
  EXPECT_EQ(Finished("OnDownloadFinished"), (std::vector<std::vector<std::u16string>>{{u"down-1", u"1"}}));
  EXPECT_EQ(Core().GetPersistenceManager().GetDataSetState(), kDataSetAllDataLoaded);
  for (std::size_t k = 0; k < kRows.size(); ++k) EXPECT_EQ(Value(k + 1), values[k]);
}

}  // namespace
}  // namespace khx70::test
