// Whole-set upload and download against the simulated KRG60-P: the 36 transducer settings in slot 13,
// in data-set order, with the progress the frame is told between the accesses, and the outcome. A
// failed read or write, a malformed value, a missing device and a refused data-set lock are in the
// family's every-device suite.
#include "com/text.h"
#include "devicedtm/krg60/data_set.h"
#include "dtmbase/persistence/data_set_state.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "krg60_fixture.h"
#include "simulator/profiles/krg60_profile.h"

namespace krg60::test {
namespace {

// The slot-13 indexes of the 36 variables in data-set order; 29, 34, ... 59, 65 and 68 are the
// inputs' primary values, which no transfer touches.
const std::vector<int> kIndexes = {25, 26, 27, 28, 30, 31, 32, 33, 35, 36, 37, 38, 40, 41, 42, 43, 45, 46,
                                   47, 48, 50, 51, 52, 53, 55, 56, 57, 58, 60, 61, 62, 63, 64, 66, 67, 69};

class TransferTest : public Krg60Test {
 protected:
  std::vector<ProgressReport> Progress() { return frame_->Reports(); }
  std::uint32_t DataSetState() { return Core().GetPersistenceManager().GetDataSetState(); }
};

TEST_F(TransferTest, UploadReadsTheSettingsStoresThemAnswersTheControlsAndAsksToSave) {
  Connect();
  const std::size_t saves = FrameLog().Count("SaveRequest");
  ASSERT_TRUE(RequestUpload(u"up-1"));
  WaitFinished("OnUploadFinished");

  std::vector<Access> reads;
  for (int index : kIndexes) reads.push_back({13, index, u""});
  EXPECT_EQ(Accesses(), reads);
  for (std::size_t row = 1; row <= 36; ++row)
    EXPECT_EQ(Value(row), DeviceValue(13, kIndexes[row - 1])) << row;
  EXPECT_EQ(Value(0), u"0000");
  EXPECT_EQ(Progress(), (std::vector<ProgressReport>{{0, 0},
                                                     {10, 2},
                                                     {20, 4},
                                                     {30, 6},
                                                     {40, 8},
                                                     {50, 10},
                                                     {60, 12},
                                                     {70, 14},
                                                     {80, 16},
                                                     {90, 20},
                                                     {100, 36}}));
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].first, 9100);
  const auto elements = ReplyElements(replies[0].second);
  ASSERT_EQ(elements.size(), 36u);
  for (std::size_t k = 0; k < 36; ++k)
    EXPECT_EQ(elements[k], (TagValue{DataSetTable()[k + 1].name, DeviceValue(13, kIndexes[k])}));
  EXPECT_EQ(Finished("OnUploadFinished"), (std::vector<std::vector<std::u16string>>{{u"up-1", u"1"}}));
  EXPECT_EQ(FrameLog().Count("OnErrorMessage"), 0u);
  EXPECT_EQ(DataSetState(), kDataSetAllDataLoaded);
  EXPECT_GT(FrameLog().Count("SaveRequest"), saves);
  EXPECT_FALSE(Core().GetPersistenceManager().IsLockHeld());
  EXPECT_EQ(Core().GetStateText(), u"Connected");
}

TEST_F(TransferTest, AnUploadOfTheTextsAlreadyHeldMarksNothingModified) {
  for (std::size_t row = 1; row <= 36; ++row)
    Core().DataSetVariable(row).SetValue(DeviceValue(13, kIndexes[row - 1]));
  for (std::size_t row = 0; row < kDataSetSize; ++row) Core().DataSetVariable(row).ClearDirty();
  Connect();
  ASSERT_TRUE(RequestUpload(u"up-1"));
  WaitFinished("OnUploadFinished");
  for (std::size_t row = 0; row < kDataSetSize; ++row)
    EXPECT_FALSE(Core().DataSetVariable(row).IsDirty()) << row;
}

TEST_F(TransferTest, DownloadWritesEverySettingUnchangedWithItsProgress) {
  ASSERT_EQ(Write(u"92", {u"01", u"03"}), S_OK);     // two changed settings, "None" in the rest
  const std::size_t saveReplies = Replies().size();  // the data set the save leaves, to every control
  // The device's values with their last byte cleared: other values of the same lengths.
  for (std::size_t row = 3; row <= 36; ++row) {
    std::u16string value = DeviceValue(13, kIndexes[row - 1]);
    Core().DataSetVariable(row).SetValue(value.replace(value.size() - 2, 2, u"00"));
  }
  for (std::size_t row = 0; row < kDataSetSize; ++row) Core().DataSetVariable(row).ClearDirty();
  Connect();
  ASSERT_TRUE(RequestDownload(u"down-1"));
  WaitFinished("OnDownloadFinished");
  std::vector<Access> writes;
  for (std::size_t row = 1; row <= 36; ++row) writes.push_back({13, kIndexes[row - 1], Value(row)});
  EXPECT_EQ(Accesses(), writes);
  EXPECT_EQ(com::BytesToHex(*bus_.Value(kAddress, 13, 25)), u"01");
  EXPECT_EQ(Progress(), (std::vector<ProgressReport>{{10, 0},
                                                     {20, 2},
                                                     {30, 4},
                                                     {40, 6},
                                                     {50, 8},
                                                     {60, 10},
                                                     {70, 12},
                                                     {80, 14},
                                                     {80, 16},
                                                     {90, 20},
                                                     {100, 36}}));
  EXPECT_EQ(Finished("OnDownloadFinished"), (std::vector<std::vector<std::u16string>>{{u"down-1", u"1"}}));
  EXPECT_EQ(DataSetState(), kDataSetAllDataLoaded);
  EXPECT_EQ(Replies().size(), saveReplies);
  for (std::size_t row = 0; row < kDataSetSize; ++row)
    EXPECT_FALSE(Core().DataSetVariable(row).IsDirty()) << row;
}

}  // namespace
}  // namespace krg60::test
