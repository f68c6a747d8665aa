// A frame for tests: the container a DTM gets with IDtm::Environment. It records every call of
// IDtmEvents, IFdtContainer and IFdtDialog with its arguments (texts as given, numbers and flags in
// decimal: VARIANT_BOOL as "1"/"0") and answers the data-set lock, the save request and the dialog as
// the test configures. Thread-safe; its callbacks never wait for a DTM.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "com/object.h"
#include "fdt/frame.h"
#include "support/call_log.h"

namespace krn::test {

class RecordingFrame : public com::Object<fdt::IFdtContainer, fdt::IDtmEvents, fdt::IFdtDialog> {
 public:
  // Records into `log` (shared with controls to see the order across them) or a log of its own.
  explicit RecordingFrame(std::shared_ptr<CallLog> log = std::make_shared<CallLog>());

  CallLog& Log() { return *log_; }
  std::shared_ptr<CallLog> SharedLog() { return log_; }

  // --- Configuration
  void GrantLock(bool granted);           // LockDataSet's answer (default granted)
  void AcceptSaveRequest(bool accepted);  // SaveRequest's answer (default accepted)
  // Runs on every SaveRequest, after it is recorded (for example: save the DTM).
  void OnSaveRequest(std::function<void()> action);
  // Runs `action` on the calling thread after each call of `method` (a method name as the log
  // records it) is recorded and its answers are set; null clears it. For example: release the DTM
  // inside a notification, or hold a dialog open.
  void OnCall(const std::string& method, std::function<void()> action);
  void SetDialogAnswer(std::u16string answer);
  // Makes `method` fail with `hr` (after recording it); S_OK clears it.
  void FailMethod(const std::string& method, HRESULT hr);
  // Whether QueryInterface offers IDtmEvents / IFdtDialog (default both).
  void OfferEvents(bool offered);
  void OfferDialog(bool offered);

  HRESULT QueryInterface(const IID& iid, void** out) override;

  // IFdtContainer
  HRESULT LockDataSet(const std::u16string& systemTag, VARIANT_BOOL* granted) override;
  HRESULT UnlockDataSet(const std::u16string& systemTag, VARIANT_BOOL* result) override;
  HRESULT SaveRequest(const std::u16string& systemTag, VARIANT_BOOL* accepted) override;
  // IDtmEvents
  HRESULT OnFunctionChanged(const std::u16string& systemTag) override;
  HRESULT OnPreparedToReleaseCommunication(const std::u16string& systemTag) override;
  HRESULT OnPreparedToRelease(const std::u16string& systemTag) override;
  HRESULT OnInvokedFunctionFinished(const std::u16string& invokeId, VARIANT_BOOL success) override;
  HRESULT OnProgress(const std::u16string& systemTag, const std::u16string& title, short percent,
                     VARIANT_BOOL show) override;
  HRESULT OnErrorMessage(const std::u16string& systemTag, const std::u16string& errorMessage) override;
  HRESULT OnUploadFinished(const std::u16string& invokeId, VARIANT_BOOL success) override;
  HRESULT OnDownloadFinished(const std::u16string& invokeId, VARIANT_BOOL success) override;
  HRESULT OnParameterChanged(const std::u16string& systemTag, const std::u16string& parameters) override;
  // IFdtDialog
  HRESULT UserDialog(const std::u16string& systemTag, const std::u16string& userMessage,
                     std::u16string* answer) override;

 private:
  HRESULT Record(const std::string& method, std::vector<std::u16string> args);

  std::shared_ptr<CallLog> log_;
  mutable std::mutex mutex_;
  bool lockGranted_ = true;
  bool saveAccepted_ = true;
  bool offerEvents_ = true;
  bool offerDialog_ = true;
  std::u16string dialogAnswer_;
  std::map<std::string, std::function<void()>> actions_;
  std::map<std::string, HRESULT> failures_;
};

std::u16string FlagText(VARIANT_BOOL value);

}  // namespace krn::test
