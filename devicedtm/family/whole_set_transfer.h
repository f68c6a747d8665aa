// The whole-set upload and download of a device DTM: every device variable of the data set read
// from or written to its DP-V1 address in list order, with the progress each list names, and the
// outcome told to the frame under the invoke id of the frame's own request.
//
// Mends that every device DTM of the family shares: a read that fails (also one answering another
// length than the parameter's) makes the upload a failure that changes nothing (no value stored, no
// save asked for); a write that fails, or a value that is not well-formed hex (which the DP-V1 layer
// refuses to send), makes the download a failure. The other reads and writes are still made, in
// order, with their progress reports. Each failed access is logged as an error under the DTM's tag
// with the variable, its address and the reason, so the user learns what failed and what did not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "devicedtm/family/data_set_changes.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"
#include "dtmbase/dtm_base.h"
#include "dtmbase/persistence/string_object.h"

class CDeviceDtmCore;  // device_core.h includes this header for its transfer rows

namespace family {

// A progress column holds a percentage or this marker for "no report here".
inline constexpr std::int8_t kNoReport = -1;

// One transfer row: data-set variable k of the list, read by the upload and written by the
// download at (slot, index), with the progress reports around it.
struct TransferRow {
  std::u16string_view name;  // data-set variable, reply tag
  std::uint8_t slot;
  std::uint8_t index;
  std::int8_t uploadProgressBefore;                // reported just before this read
  std::int8_t downloadProgressAfter;               // reported just after this write
  std::int8_t uploadProgressAfter = kNoReport;     // reported just after this read
  std::int8_t downloadProgressBefore = kNoReport;  // reported just before this write
  std::size_t bytes = 0;  // the parameter's length: a read answering another fails; 0 takes any
};

// The report that stands outside the rows: the upload's last one follows the store of the values.
inline constexpr std::int8_t kUploadFinalProgress = 100;

// Data-set row of transfer row 0: PVTypeTRD (data-set row 0) never reaches the device, and transfer
// row k is data-set row k + 1.
inline constexpr std::size_t kFirstTransferredRow = 1;

// What a transfer runs on: the DTM, the PA utilities the connect command opened, and the data set
// with its marks of what differs from the device.
struct TransferTarget {
  CDeviceDtmCore& core;
  CProfibusPAUtilities& device;
  DataSetChanges changes;
};

// The frame's upload request: its invoke id, and the instance's offline changes counted when it came.
struct UploadRequest {
  const std::u16string& invokeId;
  std::uint64_t offlineChangesSeen = 0;
};

// Both run on the worker while the caller holds its library's DeviceAccessLock; a failure dialog
// gives it up while it waits for the user.
// Upload: takes the data-set lock, reads, answers every registered control with the values (code
// 9100, an empty value for a read that failed) and stores them only when every read succeeded; it
// ends with the finished notice, the note that communication ended, the save request (after a
// successful upload only) and the unlock, in this order. A successful upload leaves no variable
// marked as differing from the device, unless an offline change came after the frame asked for it
// (while it waited in the queue, too): the store keeps that change, marked where it differs from the
// device's value.
// A device that wants its parameters read in another order than the list's gives `readOrder`, the
// row numbers in reading order (each row's progress then stands around its own read); the reply and
// the stores keep the list's order.
void UploadWholeSet(const TransferTarget& target, std::span<const TransferRow> rows,
                    const UploadRequest& request, std::span<const std::size_t> readOrder = {});
// Download: writes every variable's text unchanged, as the data set held them when it began; the
// data set stays as it is. After a successful download a variable is marked as differing from the
// device only when it was changed meanwhile, and then the data set stays modified.
void DownloadWholeSet(const TransferTarget& target, std::span<const TransferRow> rows,
                      const std::u16string& invokeId);

}  // namespace family
