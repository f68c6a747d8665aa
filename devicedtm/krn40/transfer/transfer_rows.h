// The whole-set transfer list of the KRN40-P: the 120 device variables of the data set in data-set
// order, each read by the upload and written by the download at the address its data-set row gives,
// with the progress each transfer reports. Row k is data-set variable k (PVTypeTRD, row 0, is not
// transferred), reply element k of the upload and write k of the download.
//
// The two progress schedules differ on purpose: the upload reports before the first read of DI
// channels 1 to 9 and 11, the download after every second DI channel, after DO channel 1 and after
// the last write.
#pragma once

#include <span>

#include "devicedtm/family/whole_set_transfer.h"
#include "devicedtm/krn40/data_set.h"

namespace krn40 {

inline constexpr std::size_t kTransferCount = kDeviceVariableCount;

std::span<const family::TransferRow> TransferRows();

}  // namespace krn40
