/*
 * Records what DTMs report and answers what they ask, so that a frame can ask a DTM for something
 * and later poll for the outcome. A callback that brings a result stores it under mutex_ and then
 * signals changed_; the waiting side clears the old notice, makes its request, and queries again
 * after each WaitForChange. Progress, function changes and parameter changes are not stored and
 * wake nobody. Topology questions go to the installed resolvers, which run outside the lock.
 * Release notices, locks and labels are kept by system tag until Forget, while transfer and
 * function results are kept by invoke id and stay.
 */
#include "frame/host/frame_site.h"

#include <algorithm>

#include "com/text.h"
#include "xml/dom.h"

namespace frame {

// The site keeps a reference to the console, not a copy, so the console must outlive the last
// reference any DTM holds on the site.
com::ComPtr<CFrameSite> CFrameSite::Create(Console& console) {
  return com::ComPtr<CFrameSite>(new CFrameSite(console));
}

void CFrameSite::SetLabel(const std::u16string& systemTag, const std::string& label) {
  std::lock_guard lock(mutex_);
  labels_[systemTag] = label;
}

void CFrameSite::SetResolver(DtmResolver resolver) {
  std::lock_guard lock(mutex_);
  resolver_ = std::move(resolver);
}

HRESULT CFrameSite::GetDtmForSystemTag(const std::u16string& systemTag, fdt::IDtm** dtm) {
  if (!dtm) return E_POINTER;
  *dtm = nullptr;
  // The resolver is copied under the lock and called after it is let go: it may then call back
  // into this object without deadlock, and a SetResolver in the meantime cannot destroy it while
  // it runs.
  DtmResolver resolver;
  {
    std::lock_guard lock(mutex_);
    resolver = resolver_;
  }
  com::ComPtr<fdt::IDtm> found = resolver ? resolver(systemTag) : com::ComPtr<fdt::IDtm>();
  // An unknown tag leaves the caller's pointer null. On success Detach passes the reference on, so
  // the caller has to release it.
  if (!found) return E_INVALIDARG;
  *dtm = found.Detach();
  return S_OK;
}

void CFrameSite::SetNodesResolver(NodesResolver resolver) {
  std::lock_guard lock(mutex_);
  nodesResolver_ = std::move(resolver);
}

HRESULT CFrameSite::GetParentNodes(const std::u16string& systemTag, std::u16string* nodes) {
  return Nodes(systemTag, false, nodes);
}

HRESULT CFrameSite::GetChildNodes(const std::u16string& systemTag, std::u16string* nodes) {
  return Nodes(systemTag, true, nodes);
}

HRESULT CFrameSite::Nodes(const std::u16string& systemTag, bool below, std::u16string* nodes) {
  if (!nodes) return E_POINTER;
  nodes->clear();
  NodesResolver resolver;
  {
    std::lock_guard lock(mutex_);
    resolver = nodesResolver_;
  }
  // nullopt means an unknown tag and fails the call. A known DTM with no neighbours gives an empty
  // list instead, which still yields a document and S_OK.
  const auto found = resolver ? resolver(systemTag, below) : std::nullopt;
  if (!found) return E_INVALIDARG;
  *nodes = fdt::TopologyNodesDocument(*found);
  return S_OK;
}

void CFrameSite::SetDialogAnswer(std::u16string answer) {
  std::lock_guard lock(mutex_);
  dialogAnswer_ = std::move(answer);
}

void CFrameSite::SetVerbose(bool verbose) {
  std::lock_guard lock(mutex_);
  verbose_ = verbose;
}

void CFrameSite::SetSaveRequestNotes(bool notes) {
  std::lock_guard lock(mutex_);
  saveRequestNotes_ = notes;
}

// Takes no lock itself, since mutex_ is not recursive and the callers hold it already. A tag
// without a label is shown as it is.
std::string CFrameSite::Label(const std::u16string& systemTag) const {
  const auto it = labels_.find(systemTag);
  return it != labels_.end() ? it->second : Narrow(systemTag);
}

void CFrameSite::Changed() {
  changed_.notify_all();
}

// Must run before the request goes out: erased afterwards, a notice that a quick DTM had already
// given would be lost and the wait would run to its timeout.
void CFrameSite::AwaitPreparedToReleaseCommunication(const std::u16string& systemTag) {
  std::lock_guard lock(mutex_);
  preparedCommunication_.erase(systemTag);
}

void CFrameSite::AwaitPreparedToRelease(const std::u16string& systemTag) {
  std::lock_guard lock(mutex_);
  prepared_.erase(systemTag);
}

bool CFrameSite::IsPreparedToReleaseCommunication(const std::u16string& systemTag) const {
  std::lock_guard lock(mutex_);
  return preparedCommunication_.contains(systemTag);
}

bool CFrameSite::IsPreparedToRelease(const std::u16string& systemTag) const {
  std::lock_guard lock(mutex_);
  return prepared_.contains(systemTag);
}

// nullopt means no end was reported yet, which a waiter must keep apart from false, a transfer
// that ended in failure.
std::optional<bool> CFrameSite::TransferResult(const std::u16string& invokeId) const {
  std::lock_guard lock(mutex_);
  const auto it = transfers_.find(invokeId);
  return it != transfers_.end() ? std::optional<bool>(it->second) : std::nullopt;
}

std::optional<bool> CFrameSite::FunctionResult(const std::u16string& invokeId) const {
  std::lock_guard lock(mutex_);
  const auto it = functions_.find(invokeId);
  return it != functions_.end() ? std::optional<bool>(it->second) : std::nullopt;
}

// Returns a copy, so the caller can walk it while DTM threads go on adding to the original.
std::vector<std::pair<std::u16string, std::u16string>> CFrameSite::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

std::vector<std::u16string> CFrameSite::SaveRequests() const {
  std::lock_guard lock(mutex_);
  return saveRequests_;
}

std::vector<std::u16string> CFrameSite::Dialogs() const {
  std::lock_guard lock(mutex_);
  return dialogs_;
}

bool CFrameSite::IsLocked(const std::u16string& systemTag) const {
  std::lock_guard lock(mutex_);
  return locked_.contains(systemTag);
}

std::vector<std::string> CFrameSite::ReleaseEvents() const {
  std::lock_guard lock(mutex_);
  return releaseEvents_;
}

// A lock left behind would make LockDataSet refuse a new instance with the same tag. The logs of
// errors, dialogs, save requests and release events are kept.
void CFrameSite::Forget(const std::u16string& systemTag) {
  std::lock_guard lock(mutex_);
  preparedCommunication_.erase(systemTag);
  prepared_.erase(systemTag);
  locked_.erase(systemTag);
  labels_.erase(systemTag);
}

// Has no condition of its own: it can return on any change, on a spurious wake-up or on the
// timeout, and it does not remember a change signalled before the call. The caller therefore has
// to check its own condition again each time.
void CFrameSite::WaitForChange(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout);
}

HRESULT CFrameSite::OnFunctionChanged(const std::u16string& systemTag) {
  std::lock_guard lock(mutex_);
  if (verbose_) console_.Line(Label(systemTag) + ": functions changed");
  return S_OK;
}

HRESULT CFrameSite::ReleasePrepared(std::set<std::u16string>& prepared, const char* event,
                                    const std::u16string& systemTag) {
  std::lock_guard lock(mutex_);
  prepared.insert(systemTag);
  // The parentheses make a std::string first; event + " " alone would add two pointers and not
  // compile. A repeated notice leaves the set as it is but is logged again.
  releaseEvents_.push_back(event + (" " + Narrow(systemTag)));
  Changed();
  return S_OK;
}

HRESULT CFrameSite::OnPreparedToReleaseCommunication(const std::u16string& systemTag) {
  return ReleasePrepared(preparedCommunication_, "OnPreparedToReleaseCommunication", systemTag);
}

HRESULT CFrameSite::OnPreparedToRelease(const std::u16string& systemTag) {
  return ReleasePrepared(prepared_, "OnPreparedToRelease", systemTag);
}

HRESULT CFrameSite::OnInvokedFunctionFinished(const std::u16string& invokeId, VARIANT_BOOL success) {
  std::lock_guard lock(mutex_);
  // Any value but VARIANT_FALSE counts as success, and a second report for the same invoke id
  // replaces the first.
  functions_[invokeId] = success != VARIANT_FALSE;
  Changed();
  return S_OK;
}

HRESULT CFrameSite::OnProgress(const std::u16string& systemTag, const std::u16string& title, short percent,
                               VARIANT_BOOL show) {
  std::string label;
  {
    // Only the label lookup needs the lock; it is let go before the console draws, so frequent
    // progress does not hold up other callbacks.
    std::lock_guard lock(mutex_);
    label = Label(systemTag);
  }
  console_.Progress(label, Narrow(title), percent, show != VARIANT_FALSE);
  return S_OK;
}

HRESULT CFrameSite::OnErrorMessage(const std::u16string& systemTag, const std::u16string& errorMessage) {
  std::lock_guard lock(mutex_);
  errors_.emplace_back(systemTag, errorMessage);
  console_.Error(Label(systemTag) + ": error: " + Narrow(errorMessage));
  Changed();
  return S_OK;
}

HRESULT CFrameSite::TransferFinished(const char* kind, const std::u16string& invokeId, VARIANT_BOOL success) {
  std::lock_guard lock(mutex_);
  transfers_[invokeId] = success != VARIANT_FALSE;
  console_.Line(std::string(kind) + " " + Narrow(invokeId) +
                " finished: " + (success ? "success" : "failed"));
  Changed();
  return S_OK;
}

HRESULT CFrameSite::OnUploadFinished(const std::u16string& invokeId, VARIANT_BOOL success) {
  return TransferFinished("upload", invokeId, success);
}

HRESULT CFrameSite::OnDownloadFinished(const std::u16string& invokeId, VARIANT_BOOL success) {
  return TransferFinished("download", invokeId, success);
}

HRESULT CFrameSite::OnParameterChanged(const std::u16string& systemTag, const std::u16string&) {
  std::lock_guard lock(mutex_);
  if (verbose_) console_.Line(Label(systemTag) + ": parameters changed");
  return S_OK;
}

HRESULT CFrameSite::LockDataSet(const std::u16string& systemTag, VARIANT_BOOL* granted) {
  if (!granted) return E_POINTER;
  // A refusal is told through the flag, not the HRESULT. For DTM1 the first lock gives
  // VARIANT_TRUE and a second gives VARIANT_FALSE, both with S_OK; after one unlock the next lock
  // is granted again.
  std::lock_guard lock(mutex_);
  // One instance per system tag: a second lock while held means another editor has it.
  *granted = locked_.insert(systemTag).second ? VARIANT_TRUE : VARIANT_FALSE;
  Changed();
  return S_OK;
}

HRESULT CFrameSite::UnlockDataSet(const std::u16string& systemTag, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  // VARIANT_FALSE here means that the data set was not locked.
  std::lock_guard lock(mutex_);
  *result = locked_.erase(systemTag) ? VARIANT_TRUE : VARIANT_FALSE;
  Changed();
  return S_OK;
}

HRESULT CFrameSite::SaveRequest(const std::u16string& systemTag, VARIANT_BOOL* accepted) {
  if (!accepted) return E_POINTER;
  std::lock_guard lock(mutex_);
  // A DTM asks again for the same change (when its lock goes, say): the note tells it once.
  const bool asked = std::find(saveRequests_.begin(), saveRequests_.end(), systemTag) != saveRequests_.end();
  // Added only after the search above, which would otherwise find this very request and suppress
  // every note. Repeats stay in the list, so its length counts requests, not DTMs.
  saveRequests_.push_back(systemTag);
  if (saveRequestNotes_ && !asked) console_.Note(Label(systemTag) + ": asks to save its data set");
  *accepted = VARIANT_TRUE;
  Changed();
  return S_OK;
}

HRESULT CFrameSite::UserDialog(const std::u16string& systemTag, const std::u16string& userMessage,
                               std::u16string* answer) {
  if (!answer) return E_POINTER;
  std::lock_guard lock(mutex_);
  dialogs_.push_back(userMessage);
  for (const std::string& line : UserMessageLines(userMessage)) console_.Line(Label(systemTag) + ": " + line);
  *answer = dialogAnswer_;
  // A set answer is returned without reading the message. When the message cannot be parsed or
  // names no default button, the answer stays empty and the call still succeeds.
  if (answer->empty()) {
    // The dialog's default button, as a user who only presses Enter answers.
    xml::Document document;
    if (document.LoadXml(userMessage))
      if (auto button = document.SelectSingleNode(u"//UserMessage/@defaultButton")) *answer = button.Text();
  }
  Changed();
  return S_OK;
}

std::vector<std::string> UserMessageLines(const std::u16string& userMessage) {
  xml::Document document;
  xml::Node message;
  if (document.LoadXml(userMessage)) message = document.SelectSingleNode(u"//UserMessage");
  // Also taken when the XML is readable but holds no UserMessage element, so the text is shown in
  // either case.
  if (!message) return {"message: " + Narrow(userMessage)};
  std::vector<std::string> lines;
  // A title "Save" with messageType "question" gives: message "Save" (question). A missing
  // attribute leaves its place empty.
  lines.push_back("message \"" + Narrow(message.GetAttribute(u"title").value_or(u"")) + "\" (" +
                  Narrow(message.GetAttribute(u"messageType").value_or(u"")) + ")");
  // Only Line elements directly below the message count; each shows its text attribute or, without
  // one, its element text, indented by two spaces.
  for (const xml::Node& line : message.SelectNodes(u"Line"))
    lines.push_back("  " + Narrow(line.GetAttribute(u"text").value_or(line.Text())));
  return lines;
}

}  // namespace frame
