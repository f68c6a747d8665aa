/*
 * The frame's notices and requests all end in Record, which logs the call, picks up a configured
 * failure and action, runs the action and returns the failure or S_OK. Methods with an answer
 * write it before calling Record, so an action finds it already in place. Setters and calls share
 * one mutex over the configuration, since a test may change it while a DTM calls from another
 * thread; the lock is dropped before Record is entered and again before an action runs.
 */
#include "support/recording_frame.h"

#include "com/text.h"

namespace krn::test {

// Any non-zero value gives "1"; VARIANT_TRUE is -1 and would read "-1" if formatted as a plain
// number.
std::u16string FlagText(VARIANT_BOOL value) {
  return value ? u"1" : u"0";
}

RecordingFrame::RecordingFrame(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

void RecordingFrame::GrantLock(bool granted) {
  std::lock_guard lock(mutex_);
  lockGranted_ = granted;
}

void RecordingFrame::AcceptSaveRequest(bool accepted) {
  std::lock_guard lock(mutex_);
  saveAccepted_ = accepted;
}

void RecordingFrame::OnSaveRequest(std::function<void()> action) {
  OnCall("SaveRequest", std::move(action));
}

void RecordingFrame::OnCall(const std::string& method, std::function<void()> action) {
  std::lock_guard lock(mutex_);
  if (action)
    actions_[method] = std::move(action);
  else
    actions_.erase(method);
}

void RecordingFrame::SetDialogAnswer(std::u16string answer) {
  std::lock_guard lock(mutex_);
  dialogAnswer_ = std::move(answer);
}

void RecordingFrame::FailMethod(const std::string& method, HRESULT hr) {
  std::lock_guard lock(mutex_);
  // Any success code clears the entry, not S_OK alone, so a method cannot be made to return
  // S_FALSE this way.
  if (SUCCEEDED(hr))
    failures_.erase(method);
  else
    failures_[method] = hr;
}

void RecordingFrame::OfferEvents(bool offered) {
  std::lock_guard lock(mutex_);
  offerEvents_ = offered;
}

void RecordingFrame::OfferDialog(bool offered) {
  std::lock_guard lock(mutex_);
  offerDialog_ = offered;
}

HRESULT RecordingFrame::QueryInterface(const IID& iid, void** out) {
  {
    std::lock_guard lock(mutex_);
    // Decided anew on each query: an interface pointer the DTM already holds keeps working after
    // the offer is withdrawn.
    if ((iid == fdt::IDtmEvents::kIid && !offerEvents_) || (iid == fdt::IFdtDialog::kIid && !offerDialog_)) {
      if (out) *out = nullptr;
      return E_NOINTERFACE;
    }
  }
  return Object::QueryInterface(iid, out);
}

// The log entry comes first, so a test waiting on the log may wake while the action is still
// running or before it starts. The result is fixed before the action too: a FailMethod call inside
// the action changes the next call, not this one.
HRESULT RecordingFrame::Record(const std::string& method, std::vector<std::u16string> args) {
  log_->Add(RecordedCall{"frame", method, std::move(args)});
  HRESULT hr = S_OK;
  std::function<void()> action;
  {
    std::lock_guard lock(mutex_);
    if (const auto it = failures_.find(method); it != failures_.end()) hr = it->second;
    // Copied out, so the action may replace or clear its own entry through OnCall while it runs.
    if (const auto it = actions_.find(method); it != actions_.end()) action = it->second;
  }
  if (action) action();  // outside the lock: the action may call the DTM, which calls back here
  return hr;
}

// The answer is written even when FailMethod makes the call fail, so the caller may get a failure
// code together with VARIANT_TRUE.
HRESULT RecordingFrame::LockDataSet(const std::u16string& systemTag, VARIANT_BOOL* granted) {
  bool answer;
  {
    std::lock_guard lock(mutex_);
    answer = lockGranted_;
  }
  if (granted) *granted = answer ? VARIANT_TRUE : VARIANT_FALSE;
  return Record("LockDataSet", {systemTag});
}

HRESULT RecordingFrame::UnlockDataSet(const std::u16string& systemTag, VARIANT_BOOL* result) {
  if (result) *result = VARIANT_TRUE;
  return Record("UnlockDataSet", {systemTag});
}

HRESULT RecordingFrame::SaveRequest(const std::u16string& systemTag, VARIANT_BOOL* accepted) {
  bool answer;
  {
    std::lock_guard lock(mutex_);
    answer = saveAccepted_;
  }
  if (accepted) *accepted = answer ? VARIANT_TRUE : VARIANT_FALSE;
  return Record("SaveRequest", {systemTag});
}

HRESULT RecordingFrame::OnFunctionChanged(const std::u16string& systemTag) {
  return Record("OnFunctionChanged", {systemTag});
}

HRESULT RecordingFrame::OnPreparedToReleaseCommunication(const std::u16string& systemTag) {
  return Record("OnPreparedToReleaseCommunication", {systemTag});
}

HRESULT RecordingFrame::OnPreparedToRelease(const std::u16string& systemTag) {
  return Record("OnPreparedToRelease", {systemTag});
}

HRESULT RecordingFrame::OnInvokedFunctionFinished(const std::u16string& invokeId, VARIANT_BOOL success) {
  return Record("OnInvokedFunctionFinished", {invokeId, FlagText(success)});
}

HRESULT RecordingFrame::OnProgress(const std::u16string& systemTag, const std::u16string& title,
                                   short percent, VARIANT_BOOL show) {
  return Record("OnProgress", {systemTag, title, com::FormatDecimal(percent), FlagText(show)});
}

HRESULT RecordingFrame::OnErrorMessage(const std::u16string& systemTag, const std::u16string& errorMessage) {
  return Record("OnErrorMessage", {systemTag, errorMessage});
}

HRESULT RecordingFrame::OnUploadFinished(const std::u16string& invokeId, VARIANT_BOOL success) {
  return Record("OnUploadFinished", {invokeId, FlagText(success)});
}

HRESULT RecordingFrame::OnDownloadFinished(const std::u16string& invokeId, VARIANT_BOOL success) {
  return Record("OnDownloadFinished", {invokeId, FlagText(success)});
}

HRESULT RecordingFrame::OnParameterChanged(const std::u16string& systemTag,
                                           const std::u16string& parameters) {
  return Record("OnParameterChanged", {systemTag, parameters});
}

// The answer is taken before the action runs, so an action that holds the dialog open and calls
// SetDialogAnswer sets the reply to later dialogs, not to this one.
HRESULT RecordingFrame::UserDialog(const std::u16string& systemTag, const std::u16string& userMessage,
                                   std::u16string* answer) {
  {
    std::lock_guard lock(mutex_);
    if (answer) *answer = dialogAnswer_;
  }
  return Record("UserDialog", {systemTag, userMessage});
}

}  // namespace krn::test
