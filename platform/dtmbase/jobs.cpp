/*
 * Carries out connect, disconnect, transaction and scan jobs and reports each result to a
 * callback. InitializeBase validates and stores the inputs while the job is made; Execute later
 * runs the derived DoExecute through RunForAnswer and sends the answer text. Connect adds its
 * connection to the environment's list, the disconnect and transaction jobs look theirs up there,
 * and disconnect removes it.
 */
#include "dtmbase/jobs.h"

#include "com/errors.h"
#include "com/guid.h"
#include "dtmbase/dtm_status.h"
#include "dtmbase/exception_guard.h"
#include "fdt/dpv1/dpv1_xml_builder.h"

namespace {

// Raises instead of returning null, so callers can use the result unchecked. The shared pointer
// keeps the connection alive even after it leaves the list.
std::shared_ptr<CConnection> RequireConnection(IJobEnvironment& environment,
                                               const std::u16string& reference) {
  if (reference.empty()) THROW_BASE_EXCEPTION(ERR_MISSING_ATTRIBUTE, u"No communication reference");
  auto connection = environment.GetConnectionList().Find(reference);
  if (!connection) THROW_BASE_EXCEPTION(ERR_FDT_COMMUNICATION, u"No connection " + reference);
  return connection;
}

}  // namespace

void CCommonJobBase::SetInvokeId(const std::u16string& invokeId) {
  if (invokeId.empty()) THROW_BASE_EXCEPTION(ERR_MISSING_ATTRIBUTE, u"No invoke id");
  invokeId_ = invokeId;
}

std::u16string CCommonJobBase::CommunicationErrorAnswer(std::u16string_view communicationError) {
  fdt::dpv1::CommunicationError error;
  error.communicationError = communicationError;
  error.tag = SafeTag(&environment_.GetDtmStatus());
  return fdt::dpv1::CDPV1XMLBuilder::Build(error);
}

// Call only inside a catch block, as it rethrows. A communication error with a description is
// answered with that description and not logged; anything else is logged and answered as an
// unknown error, or as empty text if building that fails.
std::u16string CCommonJobBase::FailureAnswer() {
  try {
    throw;
  } catch (const CBaseException& e) {
    if (e.GetErrorCode() == ERR_FDT_COMMUNICATION && !e.GetDescription().empty()) return e.GetDescription();
    LogCurrentException(SafeTag(&environment_.GetDtmStatus()), KRN_HERE);
  } catch (...) {
    LogCurrentException(SafeTag(&environment_.GetDtmStatus()), KRN_HERE);
  }
  try {
    return CommunicationErrorAnswer(fdt::dpv1::kUnknownError);
  } catch (...) {
    return {};
  }
}

void CJobConnectBase::InitializeBase(const std::u16string& invokeId,
                                     com::ComPtr<fdt::IFdtCommunicationEvents> callback) {
  SetInvokeId(invokeId);
  // Execute calls the callback without a check, so a missing one must be refused here.
  if (!callback) THROW_BASE_EXCEPTION(ERR_MISSING_ATTRIBUTE, u"No callback for the connect answer");
  connection_ = std::make_shared<CConnection>(com::GUID::New().ToString(false), std::move(callback));
}

void CJobConnectBase::Execute() {
  bool ok = false;
  const std::u16string answer = RunForAnswer([this] { DoExecute(); }, ok);
  // Added before the answer goes out, so a request sent from within the callback already finds the
  // connection. A failed connect is answered but not listed.
  if (ok) Environment().GetConnectionList().Add(connection_);
  connection_->GetCallback()->OnConnectResponse(GetInvokeId(), answer);
}

void CConnectionJobBase::InitializeBase(const std::u16string& invokeId,
                                        const std::u16string& communicationReference) {
  SetInvokeId(invokeId);
  connection_ = RequireConnection(Environment(), communicationReference);
}

std::u16string CConnectionJobBase::RunOnConnection() {
  bool ok = false;
  return RunForAnswer([this] { DoExecute(*connection_); }, ok);
}

void CJobDisconnectBase::Execute() {
  const std::u16string answer = RunOnConnection();
  // Removed whatever the answer says, so a failed disconnect also ends the connection here. The
  // job's own reference keeps it usable for the callback below.
  Environment().GetConnectionList().Remove(Connection().GetCommunicationReference());
  Connection().GetCallback()->OnDisconnectResponse(GetInvokeId(), answer);
}

void CJobTransactionBase::Execute() {
  Connection().GetCallback()->OnTransactionResponse(GetInvokeId(), RunOnConnection());
}

void CJobScanBase::InitializeBase(const std::u16string& invokeId, const std::u16string& request,
                                  bool cancellable) {
  SetInvokeId(invokeId);
  request_ = request;
  cancellable_ = cancellable;
}

void CJobScanBase::Cancel() {
  // Cancel comes from another thread than the one running Execute, so the flag is guarded by the
  // job's own mutex.
  std::lock_guard lock(mutex_);
  if (cancellable_) cancelled_ = true;
}

bool CJobScanBase::IsCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void CJobScanBase::Execute() {
  bool ok = false;
  std::u16string answer;
  if (!IsCancelled()) answer = RunForAnswer([this] { DoExecute(); }, ok);
  // The second check drops the result of a scan cancelled while it ran; the first one skips the
  // work if the cancel came while it was queued. Both cases answer with empty text.
  if (IsCancelled()) answer.clear();
  if (events_) events_->OnScanResponse(GetInvokeId(), answer);
}
