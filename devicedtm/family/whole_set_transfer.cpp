#include "devicedtm/family/whole_set_transfer.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "com/errors.h"
#include "com/text.h"
#include "devicedtm/family/device_core.h"
#include "devicedtm/family/parameter_access.h"
#include "devicedtm/family/request_codes.h"
#include "devicedtm/family/transfer_steps.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"

namespace family {
namespace {

constexpr FailureTexts kUploadFailure{
    u"Upload failed!",
    u"Upload failed. Please ensure that the DTM is online with the correct device address, and the "
    u"physical device is connected properly."};
constexpr FailureTexts kDownloadFailure{
    u"Download failed!",
    u"Download failed. Please ensure that the DTM is online with the correct device address, and the "
    u"physical device is connected properly."};
constexpr char16_t kUploadCommunicationError[] = u"FDT communication error occurred during upload: ";
constexpr char16_t kDownloadCommunicationError[] = u"FDT communication error occurred during download: ";

using ReadValues = std::vector<std::optional<std::u16string>>;

void ReportIfNamed(CDTMBase& core, std::int8_t percent) {
  if (percent != kNoReport) ReportProgress(core, percent);
}

std::u16string Count(std::size_t n) {
  return com::FormatDecimal(static_cast<std::int64_t>(n));
}

// A failed access of a transfer is answered to no one but by the frame's "failed", so the log names
// it: the user learns which parameter failed and why. Never raises, so every access is still made.
void LogFailedRow(CDeviceDtmCore& core, const char16_t* access, const TransferRow& row,
                  const std::u16string& reason) noexcept {
  try {
    if (core.IsTerminated()) return;  // let go by its frame: nobody is left to act on it
    LogFailedAccess(core.Callback_GetTag(),
                    std::u16string(access) + std::u16string(row.name) + u" " +
                        AddressText(row.slot, row.index) + u" failed",
                    reason);
  } catch (...) {
    // The tag or the text could not be had; the transfer goes on.
  }
}

// After a failed transfer, one entry says how much of it went through.
void LogFailedTransfer(CDeviceDtmCore& core, const std::u16string& summary) {
  if (core.IsTerminated()) return;  // let go by its frame: nobody is left to act on it
  RunStep(core, [&] { KRN_LOG(LOG_LEVEL_ERROR, core.Callback_GetTag(), summary, u""); });
}

// Every read in its own guard: a failure leaves its value unset and the next read follows. The
// progress reports stand between the reads, so a failed read never suppresses one.
ReadValues ReadRows(const TransferTarget& target, std::span<const TransferRow> rows,
                    std::span<const std::size_t> readOrder) {
  if (!readOrder.empty() && readOrder.size() != rows.size()) throw std::invalid_argument("read order");
  ReadValues values(rows.size());
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const std::size_t k = readOrder.empty() ? n : readOrder[n];
    if (k >= rows.size()) continue;  // read nothing: the value counts as missing
    // A frame that took the channel away (or let the DTM go) wants nothing more of this upload.
    if (!target.device.IsConnected()) break;
    ReportIfNamed(target.core, rows[k].uploadProgressBefore);
    ParameterRead read = ReadParameter(target.device, rows[k].slot, rows[k].index, rows[k].bytes);
    if (!read.value) LogFailedRow(target.core, u"Upload: reading ", rows[k], read.reason);
    values[k] = std::move(read.value);
    ReportIfNamed(target.core, rows[k].uploadProgressAfter);
  }
  return values;
}

// Reads, stores, and answers the controls. Only when every read succeeded are the values stored and
// `success` set; a failed upload leaves the data set exactly as it was. Either way the reply is the
// data set as it then stands (an offline change the store kept among it, marked), so that no control
// takes a device value for the data set and saves it back. What fails after the store (the last
// report, the reply) does not undo it.
void TransferToDataSet(const TransferTarget& target, std::span<const TransferRow> rows,
                       std::span<const std::size_t> readOrder, std::uint64_t offlineChangesSeen,
                       bool& success) {
  const ReadValues values = ReadRows(target, rows, readOrder);
  std::size_t failed = 0;
  for (const std::optional<std::u16string>& value : values) failed += value.has_value() ? 0 : 1;
  if (failed == 0) {
    std::vector<std::optional<std::u16string>> texts(kFirstTransferredRow + rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) texts[kFirstTransferredRow + k] = values[k];
    target.changes.TakeFromDevice(texts, offlineChangesSeen);
    success = true;
  } else {
    LogFailedTransfer(target.core, u"Upload: " + Count(failed) + u" of " + Count(rows.size()) +
                                       u" reads failed; the data set is unchanged");
  }
  ReportProgress(target.core, kUploadFinalProgress);
  target.core.SendDataSetToAllControls(kUploadReplyCode);
}

// Every write in its own guard; the reports follow the writes the list names, whatever they gave.
// `texts` holds the text of every data-set row. True when every write was accepted.
bool WriteRows(const TransferTarget& target, std::span<const TransferRow> rows,
               const std::vector<std::u16string>& texts) {
  std::size_t failed = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (!target.device.IsConnected()) return false;  // as an upload: the frame took the channel away
    ReportIfNamed(target.core, rows[k].downloadProgressBefore);
    try {
      target.device.WriteToDevice(rows[k].slot, rows[k].index, texts.at(kFirstTransferredRow + k));
    } catch (...) {
      ++failed;
      LogFailedRow(target.core, u"Download: writing ", rows[k], CurrentFailureReason());
    }
    ReportIfNamed(target.core, rows[k].downloadProgressAfter);
  }
  if (failed != 0) {
    LogFailedTransfer(target.core, u"Download: " + Count(failed) + u" of " + Count(rows.size()) +
                                       u" writes failed; the others were written");
  }
  return failed == 0;
}

// The parameters the rows write.
pages::WrittenParameters RowParameters(std::span<const TransferRow> rows) {
  pages::WrittenParameters written;
  for (const TransferRow& row : rows) written.addresses.push_back({row.slot, row.index});
  return written;
}

}  // namespace

void UploadWholeSet(const TransferTarget& target, std::span<const TransferRow> rows,
                    const UploadRequest& request, std::span<const std::size_t> readOrder) {
  CDeviceDtmCore& core = target.core;
  const std::u16string& invokeId = request.invokeId;
  RunStep(core, [&] { core.SetIsCommunicating(true); });
  bool success = false;
  bool lockGranted = false;
  try {
    lockGranted = core.GetPersistenceManager().Lock();
    if (lockGranted && target.device.IsConnected())
      TransferToDataSet(target, rows, readOrder, request.offlineChangesSeen, success);
  } catch (const CBaseException& e) {
    if (e.GetErrorCode() == ERR_FDT_COMMUNICATION) {
      RunStep(core, [&] { core.SignalError(kUploadCommunicationError + e.GetMessage()); });
    }
  } catch (...) {
    // Reported as the failed upload below.
  }
  // The store set the final state with the values (allDataLoaded, or validModified beside a kept
  // change), so the notice only tells the frame, which may save on hearing it.
  ReportOutcome(core, success, kUploadFailure, core.Identity().accessLock());
  RunStep(core, [&] { core.TellUploadFinished(invokeId, success); });
  RunStep(core, [&] { core.SetIsCommunicating(false); });
  // A failed upload changed nothing, so there is nothing to save.
  if (success) RunStep(core, [&] { core.GetPersistenceManager().NotifyModified(); });
  if (lockGranted) RunStep(core, [&] { core.GetPersistenceManager().Unlock(); });
}

void DownloadWholeSet(const TransferTarget& target, std::span<const TransferRow> rows,
                      const std::u16string& invokeId) {
  CDeviceDtmCore& core = target.core;
  RunStep(core, [&] { core.SetIsCommunicating(true); });
  bool success = false;
  bool tried = false;
  try {
    if (target.device.IsConnected()) {
      // The values as they stand now go to the device, whatever an offline change does meanwhile.
      const std::vector<std::u16string> sent = target.changes.Texts();
      tried = true;
      success = WriteRows(target, rows, sent);
      if (success) target.changes.DeviceHolds(sent);
    }
  } catch (const CBaseException& e) {
    if (e.GetErrorCode() == ERR_FDT_COMMUNICATION) {
      RunStep(core, [&] { core.SignalError(kDownloadCommunicationError + e.GetMessage()); });
    }
  } catch (...) {
    // Reported as the failed download below.
  }
  // Written or not, each row may have reached the device: what the controls read of it is old.
  if (tried) RunStep(core, [&] { core.DeviceWritten(RowParameters(rows), {}); });
  ReportOutcome(core, success, kDownloadFailure, core.Identity().accessLock());
  RunStep(core, [&] { core.TellDownloadFinished(invokeId, success); });
  RunStep(core, [&] { core.SetIsCommunicating(false); });
}

}  // namespace family
