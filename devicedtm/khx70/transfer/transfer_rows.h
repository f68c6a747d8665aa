// The whole-set transfer list of the KHX70-PP: the 26 device variables of the data set in data-set
// order, each read by the upload and written by the download at the address its data-set row gives,
// with the progress each transfer reports. Row k is data-set variable k (PVTypeTRD, row 0, is not
// transferred).
//
// The two schedules differ: the upload reports 0 before its first read and then after every second
// read up to the transducer 1 bias of channel 1 (90; 100 follows the store); the download reports 0
// before its first write and after the rows its schedule names, unevenly.
#pragma once

#include <span>

#include "devicedtm/family/whole_set_transfer.h"

namespace khx70 {

std::span<const family::TransferRow> TransferRows();

}  // namespace khx70
