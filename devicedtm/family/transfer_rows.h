// The whole-set transfer list of a device built from its data set: every device variable in
// data-set order at the DP-V1 address its data-set row gives, with the progress reports the
// device's schedule places around the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devicedtm/family/data_set_variable.h"
#include "devicedtm/family/whole_set_transfer.h"

namespace family {

// A progress report at transfer row `row` (1-based: transfer row k is data-set row k, PVTypeTRD
// being row 0).
struct RowReport {
  std::size_t row;
  std::int8_t percent;
};

// Where each transfer reports, before and after the accesses of the rows named.
struct TransferSchedule {
  std::span<const RowReport> uploadBefore;
  std::span<const RowReport> uploadAfter;
  std::span<const RowReport> downloadBefore;
  std::span<const RowReport> downloadAfter;
};

// The rows of every device variable of `dataSet` (rows 1 on, each with its address).
std::vector<TransferRow> TransferRowsOf(const std::vector<DataSetVariable>& dataSet,
                                        const TransferSchedule& schedule);

}  // namespace family
