// QuillonDTM's communication: start and shutdown of the job handler, the reaction to state changes,
// the control's requests, and the bus addresses of the DTMs below the channel.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "com/text.h"
#include "dtmbase/channel/conversions.h"
#include "dtmbase/channel/dtm_proxy.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/logger.h"
#include "dtmbase/progress_ticker.h"
#include "dtmbase/release_threads.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "quillondtm/child_addresses.h"
#include "quillondtm/dtm_core_impl.h"

namespace quillon {
namespace {
std::atomic<bool> failShutdownThread{false};
}  // namespace

void CDTMCoreImpl::FailShutdownThreadForTests(bool fail) {
  failShutdownThread = fail;
}

bool CDTMCoreImpl::Callback_SetCommunication() {
  const auto session = m_jobHandler.Start();
  // A communication set while the release of the previous one still runs has a handler of its own.
  if (m_channel) m_channel->Attach(session->Jobs());
  return true;
}

bool CDTMCoreImpl::Callback_PrepareToReleaseCommunication(bool* completesLater) {
  const auto session = m_jobHandler.Current();
  session->BeginRelease();
  std::vector<Shutdown> ended;
  bool started = false;
  {
    std::lock_guard lock(m_shutdownLock);
    for (auto it = m_shutdowns.begin(); it != m_shutdowns.end();) {
      if (*it->ended) {
        ended.push_back(std::move(*it));
        it = m_shutdowns.erase(it);
      } else {
        ++it;
      }
    }
    // A release of this communication still at work answers this request too, with its one notice.
    const bool running = std::any_of(m_shutdowns.begin(), m_shutdowns.end(), [&](const Shutdown& shutdown) {
      return shutdown.session == session && !*shutdown.signalling;
    });
    if (running) {
      started = true;
    } else {
      try {
        if (failShutdownThread)
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        Shutdown shutdown{{},
                          session,
                          std::make_shared<std::atomic<bool>>(false),
                          std::make_shared<std::atomic<bool>>(false)};
        shutdown.thread =
            dtmbase::StartReleaseThread([this, session, sets = CommunicationsSet(),
                                         signalling = shutdown.signalling, done = shutdown.ended] {
              ShutdownThread(*session);
              *signalling = true;
              EndShutdown(session, sets);
              *done = true;
            });
        m_shutdowns.push_back(std::move(shutdown));
        started = true;
      } catch (const std::system_error& e) {
        Log(LOG_LEVEL_ERROR, u"Shutdown thread could not be started", com::FromUtf8(e.what()));
      }
    }
  }
  // Each has only its return left.
  for (Shutdown& shutdown : ended)
    if (shutdown.thread.joinable()) shutdown.thread.join();
  // Without a thread the release runs right here and completes with this call: the base library then
  // sends the prepared notice, outside the shutdown lock, as the call's last act.
  if (!started) ShutdownThread(*session);
  if (completesLater) *completesLater = started;
  return true;
}

void CDTMCoreImpl::ShutdownThread(CCommunicationSession& session) noexcept {
  CProgressTicker ticker;
  try {
    // A ticker that gets no thread is left out, never the shutdown.
    ticker.Initialize(*this, {}, true);
    ticker.RunProgress(500, 10, u"Shutdown ... Please wait...");
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
  }
  try {
    session.Jobs().Stop();  // the running and the queued jobs end first
    // No connection of this communication outlives its release, nor its server object. The links
    // stay its own until closed, so that a connect of a newer communication leaves them alone.
    const std::set<std::u16string> opened = session.OpenedLinks();
    std::vector<com::ComPtr<CQuillonCommunication>> links;
    for (const std::u16string& connection : opened)
      if (auto link = TakeLink(connection)) links.push_back(std::move(link));
    for (const auto& link : links) link->Disconnect(CQuillonCommunication::AbandonedCalls::Closed);
    session.ForgetLinks(opened);
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
  }
  try {
    ticker.Stop();
    ticker.End();
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
  }
  try {
    // A DTM on the online road is CommunicationSet again. One the frame has moved on meanwhile (its
    // communication released, or set anew, or the DTM itself) keeps the state the frame gave it.
    {
      std::lock_guard state(m_jobHandler.StateLock());
      if (session.IsCurrent())
        ChangeStateFrom({DtmState::GoingOnline, DtmState::Online, DtmState::GoingOffline},
                        DtmState::CommunicationSet, {});
    }
    TellStateChanges();  // decided under the lock, told after it
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
  }
}

void CDTMCoreImpl::EndShutdown(const std::shared_ptr<CCommunicationSession>& session,
                               std::uint64_t setsBefore) noexcept {
  try {
    bool told = false;
    {
      // A set of the communication still telling its observers has not superseded the session yet.
      std::lock_guard state(m_jobHandler.StateLock());
      told = session->IsCurrent() && CommunicationsSet() == setsBefore;
    }
    // Told with the lock let go: a frame that takes the notice on its own thread, while this one
    // waits for it, may release and set the communication again there, which takes that lock.
    // Whatever failed, the frame hears that the release may go on, unless it has let the DTM go.
    if (told) SignalPreparedToReleaseCommunication();
    m_jobHandler.Ended(session);
    if (!told)
      Log(LOG_LEVEL_INFO, u"The release of the communication ended after a new communication was set");
    else if (IsTerminated())
      Log(LOG_LEVEL_INFO, u"The release of the communication ended after the frame released the DTM");
  } catch (...) {
    // Nothing of this thread may end the process; the entry is lost.
  }
}

void CDTMCoreImpl::OnStateChanged(DtmState left, DtmState entered, const std::u16string& /*detail*/) {
  if ((left == DtmState::Configured && entered == DtmState::CommunicationSet) ||
      (left == DtmState::CommunicationSet && entered == DtmState::Configured))
    SignalFunctionChanged();
}

HRESULT CDTMCoreImpl::UIWriteRequest(const std::u16string&, const std::u16string&, std::u16string*) {
  return S_OK;
}

HRESULT CDTMCoreImpl::UIReadRequest(const std::u16string&, const std::u16string&, std::u16string*) {
  return S_OK;
}

void CDTMCoreImpl::OnChildChanged(CChannel& /*channel*/, const std::u16string& child, bool added) {
  if (added) return;
  {
    std::lock_guard lock(m_childAddressesLock);
    m_addressedChildren.erase(child);
  }
  // A child removed from the channel may have let go of its connections without a disconnect. Such a
  // connection's answer object is held by nobody but this DTM any more; it is closed as the child's
  // own disconnect would close it, on the job thread.
  CJobHandler& jobs = JobHandler();
  for (const auto& connection : jobs.GetConnectionList().Connections()) {
    const auto callback = connection->GetCallback();
    callback->AddRef();
    if (callback->Release() > 2) continue;  // beside the connection's reference and this one: the child's
    const std::u16string reference = connection->GetCommunicationReference();
    fdt::dpv1::DisconnectRequest request;
    request.communicationReference = reference;
    if (!jobs.DisconnectRequest(u"released-" + reference, fdt::dpv1::CDPV1XMLBuilder::Build(request)))
      Log(LOG_LEVEL_WARNING, u"The connection of a removed child could not be closed", reference);
  }
}

}  // namespace quillon
