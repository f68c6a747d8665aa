/*
 * Runs requests as jobs on one worker thread. Accept has a derived factory make the job on the
 * caller's thread and queues it; Run takes jobs from the front, executes each without the lock and
 * destroys it. mutex_ guards the queue, running_ and accepting_; lifecycle_ is taken before it in
 * Start and Stop. Requests are refused before Start and after Stop, while jobs already queued
 * still run.
 */
#include "dtmbase/job_handler.h"

#include "dtmbase/dtm_status.h"
#include "dtmbase/exception_guard.h"

CJobHandlerBase::CJobHandlerBase(IDTMStatus& status) : status_(status) {}

// Destroy the handler from another thread than its own: Stop does not join there, and destroying a
// joinable std::thread terminates the process.
CJobHandlerBase::~CJobHandlerBase() {
  Stop();
}

void CJobHandlerBase::Start() {
  std::lock_guard life(lifecycle_);
  if (IsRunning()) return;
  // Joins a worker that was stopped by its own job. This comes before mutex_ is taken, because
  // that worker needs the mutex to finish its queue.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  std::lock_guard lock(mutex_);
  accepting_ = true;
  // Restarted from one of its own jobs, the thread still runs and simply goes on.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void CJobHandlerBase::Stop() {
  std::lock_guard life(lifecycle_);
  {
    std::lock_guard lock(mutex_);
    accepting_ = false;
    wake_.notify_all();
  }
  // A job that stops its own handler cannot wait for itself: its thread ends after the queued jobs
  // and is joined by the next Start or Stop from another thread.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  // Comes after the join, since a queued connect job may still add a connection until the worker
  // has ended.
  connections_.Clear();
}

// Tells whether jobs are accepted, not whether the thread lives: after Stop the worker may still
// be finishing its queue.
bool CJobHandlerBase::IsRunning() const {
  std::lock_guard lock(mutex_);
  return accepting_;
}

// Must not be called from a job: running_ stays set while that job executes, so the wait would
// never end.
void CJobHandlerBase::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !running_; });
}

template <class Factory>
bool CJobHandlerBase::Accept(Factory&& factory) {
  if (!IsRunning()) return false;
  std::unique_ptr<IJob> job;
  try {
    job = factory();
  } catch (...) {
    LogCurrentException(SafeTag(&status_), KRN_HERE);
    return false;
  }
  if (!job) return false;
  std::lock_guard lock(mutex_);
  // Checked again because the factory ran without the lock. A Stop in between may have ended the
  // worker, and the job would stay queued with no thread to run it.
  if (!accepting_) return false;
  queue_.push_back(std::move(job));
  wake_.notify_one();
  return true;
}

bool CJobHandlerBase::ConnectRequest(com::ComPtr<fdt::IFdtCommunicationEvents> callback,
                                     const std::u16string& invokeId, const std::u16string& request) {
  return Accept([&] { return CreateConnectJob(callback, invokeId, request); });
}

bool CJobHandlerBase::DisconnectRequest(const std::u16string& invokeId, const std::u16string& request) {
  return Accept([&] { return CreateDisconnectJob(invokeId, request); });
}

bool CJobHandlerBase::TransactionRequest(const std::u16string& invokeId, const std::u16string& request) {
  return Accept([&] { return CreateTransactionJob(invokeId, request); });
}

bool CJobHandlerBase::ScanRequest(com::ComPtr<fdt::IDtmScanEvents> events, const std::u16string& invokeId,
                                  const std::u16string& request) {
  return Accept([&]() -> std::unique_ptr<IJob> {
    std::unique_ptr<CJobScanBase> job = CreateScanJob(invokeId, request);
    if (job) job->SetScanEvents(events);
    return job;
  });
}

// Holding mutex_ keeps running_ and the queued jobs alive during the search. A cancelled job stays
// queued and still runs, so that it can give its answer. True means a scan with the id was found,
// even if it was made not cancellable.
bool CJobHandlerBase::CancelScan(const std::u16string& invokeId) {
  std::lock_guard lock(mutex_);
  bool found = false;
  auto cancel = [&](IJob* job) {
    if (job && job->GetInvokeId() == invokeId && dynamic_cast<CJobScanBase*>(job)) {
      job->Cancel();
      found = true;
    }
  };
  cancel(running_);
  for (auto& job : queue_) cancel(job.get());
  return found;
}

bool CJobHandlerBase::AbortConnection(const std::u16string& communicationReference) {
  return connections_.Remove(communicationReference);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the callback is by value for the overrides to keep.
std::unique_ptr<IJob> CJobHandlerBase::CreateConnectJob(com::ComPtr<fdt::IFdtCommunicationEvents>,
                                                        const std::u16string&, const std::u16string&) {
  return nullptr;
}
std::unique_ptr<IJob> CJobHandlerBase::CreateDisconnectJob(const std::u16string&, const std::u16string&) {
  return nullptr;
}
std::unique_ptr<IJob> CJobHandlerBase::CreateTransactionJob(const std::u16string&, const std::u16string&) {
  return nullptr;
}
std::unique_ptr<CJobScanBase> CJobHandlerBase::CreateScanJob(const std::u16string&, const std::u16string&) {
  return nullptr;
}

void CJobHandlerBase::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !accepting_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopped, and every queued job has run
    std::unique_ptr<IJob> job = std::move(queue_.front());
    queue_.pop_front();
    // Set under the same lock that popped the job, so CancelScan and WaitIdle see it as queued or
    // running, with no gap.
    running_ = job.get();
    lock.unlock();
    try {
      job->Execute();
    } catch (...) {
      LogCurrentException(SafeTag(&status_), KRN_HERE);
    }
    lock.lock();
    running_ = nullptr;  // the job is destroyed only after this, so CancelScan never sees it dangling
    lock.unlock();
    // Destroyed without the lock, so a destructor that calls back into the handler does not block
    // on mutex_.
    job.reset();
    lock.lock();
    if (queue_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}
