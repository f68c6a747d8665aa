/*
 * Runs each communication's jobs through a session that stands between them and the DTM, its
 * driver and the frame. State moves and notifications pass only while the session is current, and
 * connects and disconnects are recorded on their way to the driver. The sessions share one state
 * lock, which guards being current; each has its own mutex for its links and release flag.
 * BeginRelease marks a session, and the next Start then replaces it, keeping the old one listed
 * until Ended.
 */
#include "quillondtm/communication_session.h"

#include <algorithm>

namespace quillon {

CCommunicationSession::CCommunicationSession(CDTMBase& dtm, ISimpleQuillonDriver& driver,
                                             std::recursive_mutex& stateLock)
    : dtm_(dtm), driver_(driver), stateLock_(stateLock), jobs_(*this, *this, *this) {}

CCommunicationSession::~CCommunicationSession() {
  // Jobs call back into this session, so they must stop while all of it still exists.
  jobs_.Stop();
}

void CCommunicationSession::BeginRelease() {
  std::lock_guard lock(mutex_);
  releasing_ = true;
}

bool CCommunicationSession::IsReleasing() const {
  std::lock_guard lock(mutex_);
  return releasing_;
}

std::set<std::u16string> CCommunicationSession::OpenedLinks() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

void CCommunicationSession::ForgetLinks(const std::set<std::u16string>& connections) {
  std::lock_guard lock(mutex_);
  for (const auto& connection : connections) opened_.erase(connection);
}

bool CCommunicationSession::HasOpened(const std::u16string& connection) const {
  std::lock_guard lock(mutex_);
  return opened_.contains(connection);
}

bool CCommunicationSession::IsCurrent() const {
  // The lock is recursive, so a caller that already holds it can ask here.
  std::lock_guard lock(stateLock_);
  return current_;
}

// Each is decided under the state lock and told after it.
void CCommunicationSession::SignalProgress(const std::u16string& title, short percent, bool show) {
  if (IsCurrent()) dtm_.SignalProgress(title, percent, show);
}
void CCommunicationSession::SignalError(const std::u16string& text) {
  if (IsCurrent()) dtm_.SignalError(text);
}
void CCommunicationSession::SignalUploadFinished(const std::u16string& invokeId, bool success) {
  if (IsCurrent()) dtm_.SignalUploadFinished(invokeId, success);
}
void CCommunicationSession::SignalDownloadFinished(const std::u16string& invokeId, bool success) {
  if (IsCurrent()) dtm_.SignalDownloadFinished(invokeId, success);
}
void CCommunicationSession::SignalFunctionChanged() {
  if (IsCurrent()) dtm_.SignalFunctionChanged();
}
void CCommunicationSession::SignalFunctionFinished(const std::u16string& invokeId, bool success) {
  if (IsCurrent()) dtm_.SignalFunctionFinished(invokeId, success);
}
void CCommunicationSession::SignalPreparedToReleaseCommunication() {
  if (IsCurrent()) dtm_.SignalPreparedToReleaseCommunication();
}

bool CCommunicationSession::SetState(DtmState state) {
  bool moved = false;
  {
    std::lock_guard lock(stateLock_);
    // Tested under the lock that Start holds while superseding, so a late job cannot move the
    // state of a newer communication. A superseded session returns false.
    moved = current_ && dtm_.ChangeState(state, false, {});
  }
  // Told with the lock let go: an observer may reach the frame, which may set a communication.
  dtm_.TellStateChanges();
  return moved;
}

bool CCommunicationSession::Connect(const std::u16string& connection, const std::u16string& address) {
  {
    // Counted before the link opens, so that a release taking the links meanwhile closes it as well.
    std::lock_guard lock(mutex_);
    opened_.insert(connection);
  }
  // Called with the mutex released, so the links can be queried while the driver is still
  // connecting.
  return driver_.Connect(connection, address);
}

bool CCommunicationSession::Disconnect(const std::u16string& connection) {
  {
    std::lock_guard lock(mutex_);
    opened_.erase(connection);
  }
  return driver_.Disconnect(connection);
}

CCommunicationSessions::CCommunicationSessions(CDTMBase& dtm, ISimpleQuillonDriver& driver)
    : dtm_(dtm),
      driver_(driver),
      current_(std::make_shared<CCommunicationSession>(dtm, driver, stateLock_)) {}

std::shared_ptr<CCommunicationSession> CCommunicationSessions::Current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

std::shared_ptr<CCommunicationSession> CCommunicationSessions::Start() {
  // Held to the end, so no job changes the DTM's state between the superseding and the start of
  // the new handler. The order is state lock first, then a mutex.
  std::lock_guard state(stateLock_);
  std::shared_ptr<CCommunicationSession> session = Current();
  if (session->IsReleasing()) {
    // Created before the old session is superseded: if this raises, the old one stays current.
    auto next = std::make_shared<CCommunicationSession>(dtm_, driver_, stateLock_);
    session->Supersede();
    // Taken only now, because Current() above locks the same mutex, which is not recursive.
    std::lock_guard lock(mutex_);
    releasing_.push_back(std::exchange(current_, next));
    session = std::move(next);
  }
  session->Jobs().Start();
  return session;
}

void CCommunicationSessions::Ended(const std::shared_ptr<CCommunicationSession>& session) {
  std::lock_guard lock(mutex_);
  std::erase(releasing_, session);
}

std::vector<std::shared_ptr<CCommunicationSession>> CCommunicationSessions::All() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<CCommunicationSession>> all = releasing_;
  // The current session goes last, and Find relies on that. The copied pointers keep the sessions
  // alive after the lock is released.
  all.push_back(current_);
  return all;
}

void CCommunicationSessions::StopAll() {
  // Works on the copy, so the list is not locked while a handler finishes its jobs.
  for (const auto& session : All()) session->Jobs().Stop();
}

bool CCommunicationSessions::OpenConnections::Find(const std::u16string& communicationReference) const {
  const auto all = sessions_.All();
  if (all.back()->Jobs().GetConnectionList().Find(communicationReference)) return true;
  // The last entry was asked above through its connection list; the superseded ones answer from
  // the links they recorded.
  return std::any_of(all.begin(), all.end() - 1,
                     [&](const auto& session) { return session->HasOpened(communicationReference); });
}

}  // namespace quillon
