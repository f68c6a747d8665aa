/*
 * Joins the data-set table with the progress marks of the two transfers into one list, built on
 * the first call and shared by all later ones.
 */
#include "devicedtm/krg60/transfer/transfer_rows.h"

#include <vector>

#include "devicedtm/family/transfer_rows.h"
#include "devicedtm/krg60/data_set.h"

namespace krg60 {
namespace {

using family::RowReport;

constexpr RowReport kUploadBefore[] = {{1, 0},   {3, 10},  {5, 20},  {7, 30},  {9, 40},
                                       {11, 50}, {13, 60}, {15, 70}, {17, 80}, {21, 90}};
constexpr RowReport kDownloadBefore[] = {{1, 10},  {3, 20},  {5, 30},  {7, 40},  {9, 50},
                                         {11, 60}, {13, 70}, {15, 80}, {17, 80}, {21, 90}};
// Rows count from 1 in these marks, so the variable count names the last row and 100 follows its
// write.
constexpr RowReport kDownloadAfter[] = {{kDeviceVariableCount, 100}};

}  // namespace

std::span<const family::TransferRow> TransferRows() {
  static const std::vector<family::TransferRow> rows =
      family::TransferRowsOf(DataSetTable(), {kUploadBefore, {}, kDownloadBefore, kDownloadAfter});
  return rows;
}

}  // namespace krg60
