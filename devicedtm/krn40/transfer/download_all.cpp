// The whole-set download: writes the 120 device variables of the transfer list to the device, in
// list order, and tells the frame the outcome under the invoke id of its own request.
//
// The device must not be reported as holding the data set when it does not: a write that fails, and
// a value that is not well-formed hex (which the DP-V1 layer refuses to send), make the download a
// failure ("Download failed!", the user message, finished with false, no allDataLoaded). The other
// writes are still made, in order, with their progress reports.
#include <string>

#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "devicedtm/krn40/transfer/transfer_steps.h"
#include "devicedtm/krn40/transfer/transfer_table.h"

namespace krn40 {
namespace {

constexpr FailureTexts kDownloadFailure{
    u"Download failed!",
    u"Download failed. Please ensure that the DTM is online with the correct device address, and the "
    u"physical device is connected properly."};

// Every write in its own guard; the reports follow the writes the list names, whatever they gave.
// True when every write was accepted.
bool WriteTransferList(CDTMCoreImpl& core) {
  bool allWritten = true;
  ReportProgress(core, kDownloadStartProgress);
  for (std::size_t k = 0; k < kTransferCount; ++k) {
    const TransferRow& row = kTransferTable[k];
    try {
      core.PAUtilities().WriteToDevice(row.slot, row.index, core.DataSetVariable(k + 1).GetValue());
    } catch (...) {
      allWritten = false;
    }
    if (row.downloadProgressAfter != kNoReport) ReportProgress(core, row.downloadProgressAfter);
  }
  return allWritten;
}

}  // namespace

void CDTMCoreImpl::DownloadAll(const std::u16string& invokeId) {
  std::lock_guard device(DeviceAccessLock());
  RunStep(*this, [&] { SetIsCommunicating(true); });
  bool success = false;
  try {
    if (m_oPAUtilities.IsConnected()) success = WriteTransferList(*this);
  } catch (...) {
    // Reported as the failed download below.
  }
  ReportOutcome(*this, success, kDownloadFailure);
  RunStep(*this, [&] { SignalDownloadFinished(invokeId, success); });
  RunStep(*this, [&] { SetIsCommunicating(false); });
}

}  // namespace krn40
