/*
 * Makes the communication jobs and decides where a transaction runs. Each factory initialises its
 * job before handing it out, so a request that Initialize refuses raises there and no half-made
 * job reaches the base handler. The jobs keep a plain pointer to the driver and use this handler
 * as their environment, so both must outlive them.
 */
#include "quillondtm/jobs/job_handler.h"

#include "dtmbase/exception_guard.h"
#include "quillondtm/jobs/comm_jobs.h"

namespace quillon {

std::unique_ptr<IJob> CJobHandler::CreateConnectJob(com::ComPtr<fdt::IFdtCommunicationEvents> callback,
                                                    const std::u16string& invokeId,
                                                    const std::u16string& request) {
  auto job = std::make_unique<CCommJobConnect>(*this, &driver_);
  job->Initialize(invokeId, std::move(callback), request);
  return job;
}

std::unique_ptr<IJob> CJobHandler::CreateDisconnectJob(const std::u16string& invokeId,
                                                       const std::u16string& request) {
  auto job = std::make_unique<CCommJobDisconnect>(*this, &driver_);
  job->Initialize(invokeId, request);
  return job;
}

std::unique_ptr<IJob> CJobHandler::CreateTransactionJob(const std::u16string& invokeId,
                                                        const std::u16string& request) {
  auto job = std::make_unique<CCommJobTransaction>(*this, &driver_);
  job->Initialize(invokeId, request);
  return job;
}

bool CJobHandler::TransactionRequest(const std::u16string& invokeId, const std::u16string& request) {
  if (!IsRunning()) return false;
  std::shared_ptr<CCommJobTransaction> job;
  try {
    job = std::make_shared<CCommJobTransaction>(*this, &driver_);
    job->Initialize(invokeId, request);
    if (CCommJobTransaction::Submit(job)) return true;
  } catch (...) {
    // Logged and turned into false: a malformed request or a full pending limit reaches the caller
    // as a refusal, not as an exception, and is not tried again on the handler.
    LogCurrentException(SafeTag(&GetDtmStatus()), KRN_HERE);
    return false;
  }
  // With a single place left, the second Initialize would otherwise refuse this same request as
  // busy.
  job.reset();  // its pending place is given back before the handler makes the job again
  return CJobHandlerBase::TransactionRequest(invokeId, request);
}

bool CJobHandler::AbortConnection(const std::u16string& communicationReference) {
  const auto connection = GetConnectionList().Find(communicationReference);
  if (!connection) return false;
  // The mark must be set before the link closes: the callback of each submitted transaction tests
  // it to choose between an answer and OnAbort.
  connection->SetProperty(kAbortedProperty, u"1");
  const bool aborted = CJobHandlerBase::AbortConnection(communicationReference);
  driver_.Abort(communicationReference);
  return aborted;
}

std::unique_ptr<CJobScanBase> CJobHandler::CreateScanJob(const std::u16string& invokeId,
                                                         const std::u16string& request) {
  auto job = std::make_unique<CCommJobScan>(*this, progress_, &driver_);
  job->Initialize(invokeId, request);
  return job;
}

}  // namespace quillon
