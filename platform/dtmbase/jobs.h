// The job base classes of a communication DTM: a job is made on the frame's thread for one request
// of a child (connect, disconnect, transaction) or of the frame (scan), runs its DoExecute on the job
// handler's thread and leaves an answer, which the base sends to the requester.
//
// Answers of a failed DoExecute: a CBaseException with code 563 carries a complete CommunicationError
// document as its description, which becomes the answer; anything else is logged and answered with a
// CommunicationError "unknownError" tagged with the DTM's tag.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "com/object.h"
#include "dtmbase/connection.h"
#include "fdt/channel.h"
#include "fdt/communication.h"

class IDTMStatus;

// What every job reaches through its handler.
class IJobEnvironment {
 public:
  virtual ~IJobEnvironment() = default;
  virtual IDTMStatus& GetDtmStatus() = 0;
  virtual CConnectionList& GetConnectionList() = 0;
};

class IJob {
 public:
  virtual ~IJob() = default;
  // Runs the job and delivers its answer; never raises.
  virtual void Execute() = 0;
  virtual const std::u16string& GetInvokeId() const = 0;
  // Only scans can be cancelled; for other jobs it does nothing.
  virtual void Cancel() {}
};

class CCommonJobBase : public IJob {
 public:
  explicit CCommonJobBase(IJobEnvironment& environment) : environment_(environment) {}
  const std::u16string& GetInvokeId() const override { return invokeId_; }

 protected:
  IJobEnvironment& Environment() { return environment_; }
  // Refuses an empty invoke id with CBaseException.
  void SetInvokeId(const std::u16string& invokeId);
  // DoExecute ends the job with its answer document.
  void FinishJob(std::u16string answer) { answer_ = std::move(answer); }
  const std::u16string& GetAnswer() const { return answer_; }
  // Runs `body` and answers: the answer it finished with, or the failure answer (see above). `ok`
  // tells whether the body ended normally.
  template <class Body>
  std::u16string RunForAnswer(Body&& body, bool& ok) {
    ok = false;
    try {
      body();
      ok = true;
      return answer_;
    } catch (...) {
      return FailureAnswer();
    }
  }
  // Call inside a catch block.
  std::u16string FailureAnswer();
  // A CommunicationError document with the DTM's tag.
  std::u16string CommunicationErrorAnswer(std::u16string_view communicationError);

 private:
  IJobEnvironment& environment_;
  std::u16string invokeId_;
  std::u16string answer_;
};

// A child's connect request: a new connection with a fresh communication reference. After a
// successful DoExecute the connection is registered and the answer goes to the child's callback.
class CJobConnectBase : public CCommonJobBase {
 public:
  using CCommonJobBase::CCommonJobBase;
  void Execute() final;

  // The FDT version record the answer is built for; DoExecute sets it.
  void SetFdtVersion(int major, int minor, int release, int build) {
    fdtVersion_ = {major, minor, release, build};
  }
  std::array<int, 4> GetFdtVersion() const { return fdtVersion_; }

 protected:
  // Refuses an empty invoke id or a missing callback with CBaseException.
  void InitializeBase(const std::u16string& invokeId, com::ComPtr<fdt::IFdtCommunicationEvents> callback);
  std::shared_ptr<CConnection> GetConnection() const { return connection_; }
  virtual void DoExecute() = 0;

 private:
  std::shared_ptr<CConnection> connection_;
  std::array<int, 4> fdtVersion_{1, 2, 0, 0};
};

// A job on an open connection: made for a communication reference the list holds; DoExecute gets
// the connection, and the answer goes through the connection's callback.
class CConnectionJobBase : public CCommonJobBase {
 public:
  using CCommonJobBase::CCommonJobBase;

 protected:
  // Refuses an empty invoke id or reference, or an unknown connection, with CBaseException.
  void InitializeBase(const std::u16string& invokeId, const std::u16string& communicationReference);
  virtual void DoExecute(IConnection& connection) = 0;
  // Runs DoExecute and answers its answer or the failure answer.
  std::u16string RunOnConnection();
  CConnection& Connection() { return *connection_; }

 private:
  std::shared_ptr<CConnection> connection_;
};

// A disconnect of an open connection; after the answer the connection leaves the list.
class CJobDisconnectBase : public CConnectionJobBase {
 public:
  using CConnectionJobBase::CConnectionJobBase;
  void Execute() final;
};

// A read or write on an open connection.
class CJobTransactionBase : public CConnectionJobBase {
 public:
  using CConnectionJobBase::CConnectionJobBase;
  void Execute() final;
};

// A bus scan for the frame. A cancelled scan delivers no result (an empty answer).
class CJobScanBase : public CCommonJobBase {
 public:
  using CCommonJobBase::CCommonJobBase;
  void Execute() final;
  void Cancel() override;
  bool IsCancelled() const;
  // The requester; the handler sets it when it queues the job.
  void SetScanEvents(com::ComPtr<fdt::IDtmScanEvents> events) { events_ = std::move(events); }

 protected:
  void InitializeBase(const std::u16string& invokeId, const std::u16string& request, bool cancellable);
  const std::u16string& GetRequest() const { return request_; }
  virtual void DoExecute() = 0;

 private:
  mutable std::mutex mutex_;  // the cancel flag is set on the frame's thread
  bool cancellable_ = true;
  bool cancelled_ = false;
  std::u16string request_;
  com::ComPtr<fdt::IDtmScanEvents> events_;
};
