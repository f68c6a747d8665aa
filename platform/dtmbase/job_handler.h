// CJobHandlerBase: runs a communication DTM's jobs. Requests arrive on the frame's thread; a factory
// of the derived handler makes the job there, and the handler's one thread runs the jobs one at a
// time in arrival order.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "com/object.h"
#include "dtmbase/connection.h"
#include "dtmbase/jobs.h"
#include "fdt/channel.h"
#include "fdt/communication.h"

class IDTMStatus;

class IJobHandlerBase {
 public:
  virtual ~IJobHandlerBase() = default;
  // Each answers whether the request was accepted (a job made and queued).
  virtual bool ConnectRequest(com::ComPtr<fdt::IFdtCommunicationEvents> callback,
                              const std::u16string& invokeId, const std::u16string& request) = 0;
  virtual bool DisconnectRequest(const std::u16string& invokeId, const std::u16string& request) = 0;
  virtual bool TransactionRequest(const std::u16string& invokeId, const std::u16string& request) = 0;
  virtual bool ScanRequest(com::ComPtr<fdt::IDtmScanEvents> events, const std::u16string& invokeId,
                           const std::u16string& request) = 0;
  // Cancels the scan with that invoke id, queued or running; false when there is none.
  virtual bool CancelScan(const std::u16string& invokeId) = 0;
};

class CJobHandlerBase : public IJobHandlerBase, public IJobEnvironment {
 public:
  explicit CJobHandlerBase(IDTMStatus& status);
  ~CJobHandlerBase() override;  // Stop()
  CJobHandlerBase(const CJobHandlerBase&) = delete;
  CJobHandlerBase& operator=(const CJobHandlerBase&) = delete;

  // Starts the thread; a running handler stays as it is.
  void Start();
  // Accepts no new job, runs the queued ones, ends the thread and drops the open connections.
  void Stop();
  bool IsRunning() const;
  // Blocks until no job is queued or running (tests).
  void WaitIdle();

  bool ConnectRequest(com::ComPtr<fdt::IFdtCommunicationEvents> callback, const std::u16string& invokeId,
                      const std::u16string& request) override;
  bool DisconnectRequest(const std::u16string& invokeId, const std::u16string& request) override;
  bool TransactionRequest(const std::u16string& invokeId, const std::u16string& request) override;
  bool ScanRequest(com::ComPtr<fdt::IDtmScanEvents> events, const std::u16string& invokeId,
                   const std::u16string& request) override;
  bool CancelScan(const std::u16string& invokeId) override;
  // The child gives the connection up: it leaves the list; false when the list had none such. A
  // derived handler also lets go of what it holds for it.
  virtual bool AbortConnection(const std::u16string& communicationReference);

  IDTMStatus& GetDtmStatus() override { return status_; }
  CConnectionList& GetConnectionList() override { return connections_; }

 protected:
  // The factories, in the order connect, disconnect, transaction, scan. Each makes and initialises
  // its job on the caller's thread; the base ones make none. A factory's exception refuses the
  // request and is logged.
  virtual std::unique_ptr<IJob> CreateConnectJob(com::ComPtr<fdt::IFdtCommunicationEvents> callback,
                                                 const std::u16string& invokeId,
                                                 const std::u16string& request);
  virtual std::unique_ptr<IJob> CreateDisconnectJob(const std::u16string& invokeId,
                                                    const std::u16string& request);
  virtual std::unique_ptr<IJob> CreateTransactionJob(const std::u16string& invokeId,
                                                     const std::u16string& request);
  virtual std::unique_ptr<CJobScanBase> CreateScanJob(const std::u16string& invokeId,
                                                      const std::u16string& request);

 private:
  template <class Factory>
  bool Accept(Factory&& factory);
  void Run();

  IDTMStatus& status_;
  CConnectionList connections_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::unique_ptr<IJob>> queue_;
  IJob* running_ = nullptr;
  bool accepting_ = false;
  std::thread thread_;
  std::mutex lifecycle_;  // serialises Start and Stop
};
