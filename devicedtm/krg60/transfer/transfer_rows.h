// The whole-set transfer list of the KRG60-P: the 36 device variables of the data set in data-set
// order, each read by the upload and written by the download at its slot-13 index, with the
// progress each transfer reports. Row k is data-set row k + 1 (PVTypeTRD, which no transfer touches,
// is not counted).
//
// Both transfers report before the first access of most input groups; the upload reports 100 after
// storing, the download reports 80 twice and 100 after its last write.
#pragma once

#include <span>

#include "devicedtm/family/whole_set_transfer.h"

namespace krg60 {

std::span<const family::TransferRow> TransferRows();

}  // namespace krg60
