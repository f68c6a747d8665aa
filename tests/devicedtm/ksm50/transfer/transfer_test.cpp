// The whole-set upload and download of KSM50PDTM against a simulated KSM50-P: what reaches the
// device and in which order, where the frame's progress reports fall, what the frame, the user and
// the controls are told, and what the data set holds afterwards. A failed read or write, a malformed
// value, a lost device connection and a refused data-set lock are in the family's every-device suite.
#include <chrono>

#include "ksm50_fixture.h"

namespace ksm50::test {
namespace {

using ksm::test::ProgressReport;
using ksm::test::WaitUntil;

// Data-set rows 1..22 in the order the upload reads them: the totalizer channel before its mode, the
// input scale before its unit.
const std::vector<std::size_t> kUploadOrder = {1,  2,  3,  4,  5,  6,  7,  9,  8,  10, 11,
                                               12, 13, 15, 14, 16, 17, 18, 19, 20, 21, 22};
// Percent and the accesses made before each report.
const std::vector<ProgressReport> kUploadProgress = {{0, 0},   {10, 2},  {20, 4},   {30, 6},
                                                     {40, 8},  {50, 10}, {60, 12},  {70, 13},
                                                     {80, 15}, {90, 17}, {100, 22}, {100, 22}};
const std::vector<ProgressReport> kDownloadProgress = {
    {0, 0}, {10, 2}, {20, 4}, {30, 6}, {40, 8}, {50, 10}, {60, 12}, {70, 14}, {80, 16}, {90, 19}, {100, 22}};

using TransferTest = Ksm50Test;

TEST_F(TransferTest, AnUploadReadsEveryVariableInItsOrderStoresThemAndAnswersTheControls) {
  Connect();
  Core().DataSetVariable(0).SetValue(std::u16string(u"1234"));  // no device parameter
  ExpectUploadSucceeds(kUploadOrder, kUploadProgress);
  EXPECT_EQ(Value(0), u"1234");
  EXPECT_GE(frame_->Log().Count("SaveRequest"), 1u);  // every value changed
  EXPECT_EQ(Core().GetStateText(), u"Connected");
}

TEST_F(TransferTest, ADownloadWritesEveryVariableInDataSetOrderAndReportsSuccess) {
  Connect();
  std::vector<std::u16string> values;
  for (std::size_t row = 1; row <= 22; ++row) values.push_back(Value(row));
  values[0] = u"01";
  values[3] = u"3F800000";
  ASSERT_EQ(Write(u"92", values), S_OK);
  WaitForWorker();  // past the data set the save sends every control
  ExpectDownloadSucceeds(kDownloadProgress);
  EXPECT_EQ(DeviceValue(1), u"01");
  EXPECT_EQ(DeviceValue(4), u"3F800000");
}

TEST_F(TransferTest, ADownloadPublishesTheOnlineFunctionsAgainAndAnUploadDoesNot) {
  Connect();
  const std::size_t before = frame_->Log().Count("OnFunctionChanged");
  ASSERT_TRUE(RequestUpload(u"up-5"));
  WaitFinished("OnUploadFinished");
  EXPECT_EQ(frame_->Log().Count("OnFunctionChanged"), before);
  ASSERT_TRUE(RequestDownload(u"down-5"));
  WaitFinished("OnDownloadFinished");
  EXPECT_TRUE(WaitUntil([&] { return frame_->Log().Count("OnFunctionChanged") == before + 1; }));
  std::u16string functions;
  ASSERT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
  EXPECT_NE(functions.find(u"OnlineParameterize"), std::u16string::npos);
}

TEST_F(TransferTest, ADownloadThatEndsDuringTheReleaseLeavesTheOfflineFunctions) {
  Connect();
  bus_.HangAccesses(kAddress);
  ASSERT_TRUE(RequestDownload(u"down-6"));
  ASSERT_TRUE(bus_.WaitForHungAccesses(1, std::chrono::seconds(5)));
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&ok), S_OK);
  bus_.ReleaseHang(kAddress);
  ASSERT_TRUE(frame_->Log().WaitFor("OnPreparedToReleaseCommunication"));
  EXPECT_EQ(Finished("OnDownloadFinished").size(), 1u);  // the queued download ran first
  std::u16string functions;
  ASSERT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
  EXPECT_NE(functions.find(u"OfflineParameterize"), std::u16string::npos);
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
  ASSERT_EQ(dtm_->ReleaseCommunication(&ok), S_OK);
}

}  // namespace
}  // namespace ksm50::test
