/*
 * Joins the data-set table with four progress schedules into the transfer rows. A schedule entry
 * pairs a row number, counted from 1, with the percentage to report, so {51, 90} reports 90 at the
 * first row of DI channel 11.
 */
#include "devicedtm/krn40/transfer/transfer_rows.h"

#include <vector>

#include "devicedtm/family/transfer_rows.h"

namespace krn40 {
namespace {

using family::RowReport;

// DI channel n's rows are 5(n - 1) + 1 .. 5n; DO channel 1's last row is 85.
constexpr RowReport kUploadBefore[] = {{1, 0},   {6, 10},  {11, 20}, {16, 30}, {21, 40},
                                       {26, 50}, {31, 60}, {36, 70}, {41, 80}, {51, 90}};
constexpr RowReport kDownloadBefore[] = {{1, 0}};
// Each DI entry names a channel's last row: 15 closes channel 3 and 75 closes channel 15. Tying
// the final entry to kTransferCount keeps 100 on the last write if the count changes.
constexpr RowReport kDownloadAfter[] = {{5, 10},  {15, 20}, {25, 30}, {35, 40}, {45, 50},
                                        {55, 60}, {65, 70}, {75, 80}, {85, 90}, {kTransferCount, 100}};

}  // namespace

std::span<const family::TransferRow> TransferRows() {
  // The returned span only views this vector, which is static so that the view outlives the call.
  static const std::vector<family::TransferRow> rows =
      family::TransferRowsOf(DataSetTable(), {kUploadBefore, {}, kDownloadBefore, kDownloadAfter});
  return rows;
}

}  // namespace krn40
