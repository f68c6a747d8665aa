// CJobHandler: QuillonDTM's job handler; its factories make the communication jobs.
#pragma once

#include "dtmbase/job_handler.h"
#include "quillondtm/driver/simple_quillon_driver.h"

class IDTMNotification;

namespace quillon {

class CJobHandler final : public CJobHandlerBase {
 public:
  // None of the three is owned; the progress receiver serves the scan.
  CJobHandler(IDTMStatus& status, IDTMNotification& progress, ISimpleQuillonDriver& driver)
      : CJobHandlerBase(status), progress_(progress), driver_(driver) {}
  ~CJobHandler() override = default;

  // A transaction runs on its connection's link thread rather than the handler's, so that it crosses
  // threads only there and back; one on a connection without a link runs (and fails) here.
  bool TransactionRequest(const std::u16string& invokeId, const std::u16string& request) override;
  // The connection's link closes at once, and so the slave's connection; the transactions still on
  // it end as aborted.
  bool AbortConnection(const std::u16string& communicationReference) override;

 protected:
  std::unique_ptr<IJob> CreateConnectJob(com::ComPtr<fdt::IFdtCommunicationEvents> callback,
                                         const std::u16string& invokeId,
                                         const std::u16string& request) override;
  std::unique_ptr<IJob> CreateDisconnectJob(const std::u16string& invokeId,
                                            const std::u16string& request) override;
  std::unique_ptr<IJob> CreateTransactionJob(const std::u16string& invokeId,
                                             const std::u16string& request) override;
  std::unique_ptr<CJobScanBase> CreateScanJob(const std::u16string& invokeId,
                                              const std::u16string& request) override;

 private:
  IDTMNotification& progress_;
  ISimpleQuillonDriver& driver_;
};

}  // namespace quillon
