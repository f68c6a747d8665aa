// The whole-set upload and download of KSM51PDTM against a simulated KSM51-P: the thirteen
// parameters in their orders, the progress schedules, and the outcome. A failed read is in the
// family's every-device suite.
#include "dtmbase/persistence/data_set_state.h"
#include "ksm51_fixture.h"

namespace ksm51::test {
namespace {

using ksm::test::Access;
using ksm::test::ProgressReport;
using ksm::test::ReplyElements;
using ksm::test::TagValue;

// Data-set rows 1..13 in the order the upload reads them: the input scale before its unit.
const std::vector<std::size_t> kUploadOrder = {1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13};
// Percent and the accesses made before each report: the upload never runs backwards.
const std::vector<ProgressReport> kUploadProgress = {{0, 0},  {10, 2},  {20, 4},  {70, 6},
                                                     {80, 8}, {90, 10}, {100, 13}};
const std::vector<ProgressReport> kDownloadProgress = {{0, 0},  {10, 2},  {20, 4},  {70, 7},
                                                       {80, 9}, {90, 12}, {100, 13}};

class TransferTest : public Ksm51Test {
 protected:
  void SetUp() override { Connect(); }
  Access AccessOf(std::size_t row, bool write) {
    const auto& address = *Core().Identity().dataSet()[row].address;
    return {write, address.slot, address.index};
  }
  std::u16string DeviceValue(std::size_t row) {
    const auto& address = *Core().Identity().dataSet()[row].address;
    return SlaveValue(address.slot, address.index);
  }
};

TEST_F(TransferTest, AnUploadReadsTheThirteenParametersAndAnswersInDataSetOrder) {
  ASSERT_TRUE(RequestUpload(u"up-1"));
  WaitFinished("OnUploadFinished");
  std::vector<Access> expected;
  for (std::size_t row : kUploadOrder) expected.push_back(AccessOf(row, false));
  EXPECT_EQ(TakeAccesses(), expected);
  EXPECT_EQ(frame_->Reports(), kUploadProgress);
  const auto replies = NewUpdates();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].first, 9100);
  const auto elements = ReplyElements(replies[0].second);
  ASSERT_EQ(elements.size(), 13u);
  for (std::size_t row = 1; row <= 13; ++row) {
    EXPECT_EQ(elements[row - 1], (TagValue{Core().Identity().dataSet()[row].name, DeviceValue(row)}));
    EXPECT_EQ(Value(row), DeviceValue(row));
  }
  EXPECT_EQ(Finished("OnUploadFinished"), (std::vector<std::vector<std::u16string>>{{u"up-1", u"1"}}));
  EXPECT_EQ(Core().GetPersistenceManager().GetDataSetState(), kDataSetAllDataLoaded);
  ExpectEndedCleanly();
}

TEST_F(TransferTest, ADownloadWritesTheThirteenParametersInDataSetOrder) {
  ASSERT_TRUE(RequestDownload(u"down-1"));
  WaitFinished("OnDownloadFinished");
  std::vector<Access> expected;
  for (std::size_t row = 1; row <= 13; ++row) expected.push_back(AccessOf(row, true));
  EXPECT_EQ(TakeAccesses(), expected);
  for (std::size_t row = 1; row <= 13; ++row) EXPECT_EQ(DeviceValue(row), Value(row)) << row;
  EXPECT_EQ(frame_->Reports(), kDownloadProgress);
  EXPECT_EQ(Finished("OnDownloadFinished"), (std::vector<std::vector<std::u16string>>{{u"down-1", u"1"}}));
  EXPECT_TRUE(NewUpdates().empty());
  ExpectEndedCleanly();
}

}  // namespace
}  // namespace ksm51::test
