/*
 * Joins a data set with a schedule's sparse progress reports into one list of transfer rows, in
 * data-set order. A row without a report gets kNoReport, for which the transfer loops report
 * nothing.
 */
#include "devicedtm/family/transfer_rows.h"

namespace family {
namespace {

std::int8_t At(std::span<const RowReport> reports, std::size_t row) {
  for (const RowReport& report : reports)
    if (report.row == row) return report.percent;
  return kNoReport;
}

}  // namespace

std::vector<TransferRow> TransferRowsOf(const std::vector<DataSetVariable>& dataSet,
                                        const TransferSchedule& schedule) {
  std::vector<TransferRow> rows;
  // Row 0 is left out, so the first entry returned is data-set row 1; every later row must carry
  // an address, which is dereferenced here.
  for (std::size_t row = 1; row < dataSet.size(); ++row) {
    const DataSetVariable& variable = dataSet[row];
    rows.push_back({.name = variable.name,
                    .slot = variable.address->slot,
                    .index = variable.address->index,
                    .uploadProgressBefore = At(schedule.uploadBefore, row),
                    .downloadProgressAfter = At(schedule.downloadAfter, row),
                    .uploadProgressAfter = At(schedule.uploadAfter, row),
                    .downloadProgressBefore = At(schedule.downloadBefore, row),
                    .bytes = variable.bytes});
  }
  return rows;
}

}  // namespace family
