#include "devicedtm/krg60/transfer/transfer_rows.h"

#include <vector>

#include "devicedtm/krg60/data_set.h"

namespace krg60 {
namespace {

using krn40::kNoReport;

struct Report {
  std::size_t row;  // 1-based transfer row
  std::int8_t percent;
};

constexpr Report kUploadBefore[] = {{1, 0},   {3, 10},  {5, 20},  {7, 30},  {9, 40},
                                    {11, 50}, {13, 60}, {15, 70}, {17, 80}, {21, 90}};
constexpr Report kDownloadBefore[] = {{1, 10},  {3, 20},  {5, 30},  {7, 40},  {9, 50},
                                      {11, 60}, {13, 70}, {15, 80}, {17, 80}, {21, 90}};
constexpr std::int8_t kDownloadAfterWrites = 100;

std::int8_t At(std::span<const Report> reports, std::size_t row) {
  for (const Report& report : reports)
    if (report.row == row) return report.percent;
  return kNoReport;
}

std::vector<krn40::TransferRow> BuildRows() {
  const auto& table = DataSetTable();
  std::vector<krn40::TransferRow> rows;
  for (std::size_t row = 1; row < table.size(); ++row) {
    const bool last = row + 1 == table.size();
    rows.push_back({.name = table[row].name,
                    .slot = table[row].address->slot,
                    .index = table[row].address->index,
                    .uploadProgressBefore = At(kUploadBefore, row),
                    .downloadProgressAfter = last ? kDownloadAfterWrites : kNoReport,
                    .uploadProgressAfter = kNoReport,
                    .downloadProgressBefore = At(kDownloadBefore, row)});
  }
  return rows;
}

}  // namespace

std::span<const krn40::TransferRow> TransferRows() {
  static const std::vector<krn40::TransferRow> rows = BuildRows();
  return rows;
}

}  // namespace krg60
