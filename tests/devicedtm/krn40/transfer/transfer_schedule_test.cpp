// Where the KRN40 transfers report their progress among the rows of the data set.
#include <gtest/gtest.h>

#include <vector>

#include "devicedtm/krn40/transfer/transfer_rows.h"

namespace {

using family::kNoReport;
using krn40::TransferRows;

struct Report {
  std::size_t row;  // 1-based
  int percent;
};

std::vector<Report> Reports(std::int8_t family::TransferRow::*column) {
  std::vector<Report> reports;
  for (std::size_t k = 0; k < TransferRows().size(); ++k) {
    if (TransferRows()[k].*column != kNoReport) reports.push_back({k + 1, TransferRows()[k].*column});
  }
  return reports;
}

// Upload: 0 before DI channel 1, then one step per DI channel up to 80 after DI8, none after DI9,
// 90 after DI10, nothing over DI11..16 and the DO channels (100 follows the store).
TEST(TransferTable, UploadReportsAtTheStartOfTheDIChannels) {
  const std::vector<Report> reports = Reports(&family::TransferRow::uploadProgressBefore);
  const std::vector<std::pair<int, int>> expected = {{1, 0},  {2, 10}, {3, 20}, {4, 30}, {5, 40},
                                                     {6, 50}, {7, 60}, {8, 70}, {9, 80}, {11, 90}};
  ASSERT_EQ(reports.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto [diChannel, percent] = expected[i];
    EXPECT_EQ(reports[i].row, 5u * (diChannel - 1) + 1) << "report " << percent;
    EXPECT_EQ(reports[i].percent, percent);
  }
}

// Download: 10 .. 80 after DI channels 1, 3, .., 15, 90 after DO channel 1, 100 after the last write.
TEST(TransferTable, DownloadReportsAfterEveryOtherDIChannelAndTheFirstDO) {
  const std::vector<Report> reports = Reports(&family::TransferRow::downloadProgressAfter);
  const std::vector<std::pair<std::size_t, int>> expected = {
      {5, 10}, {15, 20}, {25, 30}, {35, 40}, {45, 50}, {55, 60}, {65, 70}, {75, 80}, {85, 90}, {120, 100}};
  ASSERT_EQ(reports.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reports[i].row, expected[i].first);
    EXPECT_EQ(reports[i].percent, expected[i].second);
  }
}

}  // namespace
