// The whole-set upload and download of KSM51PDTM against a simulated KSM51-P: the thirteen
// parameters in their orders, the progress schedules, and the outcome. A failed read is in the
// family's every-device suite.
#include "ksm51_fixture.h"

namespace ksm51::test {
namespace {

using ksm::test::ProgressReport;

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
};

TEST_F(TransferTest, AnUploadReadsTheThirteenParametersAndAnswersInDataSetOrder) {
  ExpectUploadSucceeds(kUploadOrder, kUploadProgress);
}

TEST_F(TransferTest, ADownloadWritesTheThirteenParametersInDataSetOrder) {
  ExpectDownloadSucceeds(kDownloadProgress);
}

}  // namespace
}  // namespace ksm51::test
