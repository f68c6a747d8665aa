/*
 * Combines the data set with four progress schedules into the transfer list, built on the first
 * call and kept in static storage, so the returned span stays valid for later callers.
 */
#include "devicedtm/khx70/transfer/transfer_rows.h"

#include <vector>

#include "devicedtm/family/transfer_rows.h"
#include "devicedtm/khx70/data_set.h"

namespace khx70 {
namespace {

using family::RowReport;

// Each pair is a row number and the progress reported there: {12, 60} below reports 60 after row
// 12.
constexpr RowReport kUploadBefore[] = {{1, 0}};
constexpr RowReport kUploadAfter[] = {{2, 10},  {4, 20},  {6, 30},  {8, 40}, {10, 50},
                                      {12, 60}, {14, 70}, {16, 80}, {18, 90}};
constexpr RowReport kDownloadBefore[] = {{1, 0}};
constexpr RowReport kDownloadAfter[] = {{2, 10},  {4, 20},  {6, 30},  {8, 40},  {10, 50},
                                        {13, 60}, {17, 70}, {20, 80}, {23, 90}, {26, 100}};

}  // namespace

std::span<const family::TransferRow> TransferRows() {
  static const std::vector<family::TransferRow> rows =
      family::TransferRowsOf(DataSetTable(), {kUploadBefore, kUploadAfter, kDownloadBefore, kDownloadAfter});
  return rows;
}

}  // namespace khx70
