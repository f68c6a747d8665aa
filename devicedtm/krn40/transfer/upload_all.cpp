// The whole-set upload: reads the 120 device variables of the transfer list from the device, stores
// them into the data set, answers every registered control with the values (code 9100) and tells the
// frame the outcome under the invoke id of its own request.
//
// A read that fails must never cost a stored value: its variable keeps the text it held, the values
// that were read are stored all the same, and the upload ends as a failure ("Upload failed!", the
// user message, finished with false, no allDataLoaded). The reply then carries what the data set
// holds, the kept text for a variable that could not be read.
#include <array>
#include <optional>
#include <string>

#include "com/errors.h"
#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "devicedtm/krn40/shared/view_data_builder.h"
#include "devicedtm/krn40/transfer/transfer_steps.h"
#include "devicedtm/krn40/transfer/transfer_table.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"

namespace krn40 {
namespace {

constexpr long kUploadReplyCode = 9100;
constexpr FailureTexts kUploadFailure{
    u"Upload failed!",
    u"Upload failed. Please ensure that the DTM is online with the correct device address, and the "
    u"physical device is connected properly."};
constexpr char16_t kCommunicationErrorPrefix[] = u"FDT communication error occurred during upload: ";

using ReadValues = std::array<std::optional<std::u16string>, kTransferCount>;

// Every read in its own guard: a failure leaves its value unset and the next read follows. The
// progress reports stand between the reads, so a failed read never suppresses one.
ReadValues ReadTransferList(CDTMCoreImpl& core) {
  ReadValues values;
  for (std::size_t k = 0; k < kTransferCount; ++k) {
    const TransferRow& row = kTransferTable[k];
    if (row.uploadProgressBefore != kNoReport) ReportProgress(core, row.uploadProgressBefore);
    try {
      values[k] = core.PAUtilities().ReadFromDevice(row.slot, row.index);
    } catch (...) {
      // Counted below as a missing value; the device's error adds nothing the user could act on.
    }
  }
  return values;
}

// Data-set row k + 1 is transfer row k (row 0 is PVTypeTRD).
CStringObject& Variable(CDTMCoreImpl& core, std::size_t k) {
  return core.DataSetVariable(k + 1);
}

// Reads, builds the reply, stores, and answers the controls. `success` is set once the values are
// stored and every read succeeded; what fails after that (the last report, the reply) does not undo
// it. The reply is complete before anything is stored, so a failure while building it leaves the
// data set untouched.
void TransferToDataSet(CDTMCoreImpl& core, bool& success) {
  CViewDataBuilder builder;
  const ReadValues values = ReadTransferList(core);
  bool allRead = true;
  for (std::size_t k = 0; k < kTransferCount; ++k) {
    allRead = allRead && values[k].has_value();
    const std::u16string value = values[k] ? *values[k] : Variable(core, k).GetValue();
    builder.AddControlData(std::u16string(kTransferTable[k].name), value, std::u16string(), true, false);
  }
  for (std::size_t k = 0; k < kTransferCount; ++k) {
    if (values[k]) Variable(core, k).SetValue(*values[k]);
  }
  success = allRead;
  ReportProgress(core, kUploadFinalProgress);
  core.GetUIManager().NotifyAll(kUploadReplyCode, builder.GetXML());
}

}  // namespace

void CDTMCoreImpl::UploadAll(const std::u16string& invokeId) {
  std::lock_guard device(DeviceAccessLock());
  RunStep(*this, [&] { SetIsCommunicating(true); });
  bool success = false;
  bool lockGranted = false;
  try {
    lockGranted = GetPersistenceManager().Lock();
    if (lockGranted && m_oPAUtilities.IsConnected()) TransferToDataSet(*this, success);
  } catch (const CBaseException& e) {
    if (e.GetErrorCode() == ERR_FDT_COMMUNICATION) {
      RunStep(*this, [&] { SignalError(kCommunicationErrorPrefix + e.GetMessage()); });
    }
  } catch (...) {
    // Reported as the failed upload below.
  }
  ReportOutcome(*this, success, kUploadFailure);
  RunStep(*this, [&] { SignalUploadFinished(invokeId, success); });
  RunStep(*this, [&] { GetPersistenceManager().NotifyModified(); });
  if (lockGranted) RunStep(*this, [&] { GetPersistenceManager().Unlock(); });
  RunStep(*this, [&] { SetIsCommunicating(false); });
}

}  // namespace krn40
