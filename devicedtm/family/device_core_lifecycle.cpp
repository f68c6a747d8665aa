// The communication lifecycle of a device DTM core: setting the communication, its release on a
// shutdown thread, and the end of the threads with the object. The frame's thread never waits here for
// the device: a release closes the worker at once and drains it on a thread of its own, and the
// object's last release leaves what still waits to a closing thread of the library.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "com/text.h"
#include "devicedtm/family/command_guard.h"
#include "devicedtm/family/device_core.h"
#include "dtmbase/closing_threads.h"
#include "dtmbase/logger.h"
#include "dtmbase/progress_ticker.h"
#include "dtmbase/release_threads.h"
#include "dtmbase/ui_manager.h"

namespace {
constexpr char16_t kShutdownText[] = u"Shutdown ... Please wait...";
std::atomic<bool> failShutdownThread{false};

std::thread StartShutdownThread(std::function<void()> body) {
  if (failShutdownThread)
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  return dtmbase::StartReleaseThread(std::move(body));
}
}  // namespace

void CDeviceDtmCore::FailShutdownThreadForTests(bool fail) {
  failShutdownThread = fail;
}

bool CDeviceDtmCore::ReleaseRun::HasEnded() const {
  std::lock_guard lock(m_lock);
  return m_bEnded;
}

bool CDeviceDtmCore::ReleaseRun::WillTell() const {
  std::lock_guard lock(m_lock);
  return !m_bTelling && !m_bEnded;
}

void CDeviceDtmCore::ReleaseRun::BeginTelling() {
  std::lock_guard lock(m_lock);
  m_bTelling = true;
}

void CDeviceDtmCore::ReleaseRun::Wait() const {
  std::unique_lock lock(m_lock);
  m_ended.wait(lock, [this] { return m_bEnded; });
}

void CDeviceDtmCore::ReleaseRun::End() {
  std::lock_guard lock(m_lock);
  m_bEnded = true;
  m_ended.notify_all();
}

bool CDeviceDtmCore::Callback_SetCommunication() {
  {
    std::lock_guard lock(m_lifecycleLock);
    if (!m_oCommandQueue.IsRunning()) {
      // A new communication, with a worker of its own; its connect waits for a release still running.
      ++m_nCommunication;
      m_awaitedRelease = m_lastRelease;
    }
    m_oCommandQueue.Start(this, &CDeviceDtmCore::ProcessCommand);
    m_oCommunicationProvider.Initialize(this);
  }
  for (CDPV1AccessSynchron* access :
       {&m_oDPV1Access, &m_oReadAccess.DPV1Access(), &m_oWriteAccess.DPV1Access()})
    access->Bind(m_oCommunicationProvider);
  // Every page command and both transfers use the one connection the connect command opens.
  for (CProfibusPAUtilities* utilities :
       {&m_oPAUtilities, &m_oReadAccess.PAUtilities(), &m_oWriteAccess.PAUtilities()})
    utilities->Bind(m_oDPV1Access);
  PostCommand(CommandRequest::ForConnect());
  return true;
}

bool CDeviceDtmCore::Callback_PrepareToReleaseCommunication(bool* completesLater) {
  std::shared_ptr<ReleaseRun> run;
  std::shared_ptr<ReleaseRun> previous;
  std::shared_ptr<Worker::Closed> worker;
  std::vector<ShutdownThread> ended;
  {
    std::lock_guard lock(m_lifecycleLock);
    // The release of this communication still runs: it sends the one notice for both calls.
    if (m_lastRelease && m_lastRelease->Communication() == m_nCommunication && m_lastRelease->WillTell()) {
      if (completesLater) *completesLater = true;
      return true;
    }
    // Refused from now on: nothing reaches the worker after the release began.
    worker = std::make_shared<Worker::Closed>(m_oCommandQueue.Close());
    m_bstrStateText.BeginRelease();
    previous =
        std::exchange(m_lastRelease, std::make_shared<ReleaseRun>(m_nCommunication, CommunicationsSet()));
    run = m_lastRelease;
    // Releases that have ended only have their return left.
    const auto over = std::stable_partition(m_shutdownThreads.begin(), m_shutdownThreads.end(),
                                            [](const ShutdownThread& t) { return !t.run->HasEnded(); });
    std::move(over, m_shutdownThreads.end(), std::back_inserter(ended));
    m_shutdownThreads.erase(over, m_shutdownThreads.end());
  }
  for (ShutdownThread& shutdown : ended) EndThread(shutdown.thread);
  bool started = false;
  try {
    std::thread thread =
        StartShutdownThread([this, run, previous, worker] { RunRelease(*run, previous, *worker, true); });
    std::lock_guard lock(m_lifecycleLock);
    m_shutdownThreads.push_back({run, std::move(thread)});
    started = true;
  } catch (const std::system_error& e) {
    Log(LOG_LEVEL_ERROR, u"Shutdown thread could not be started", com::FromUtf8(e.what()));
  }
  // Without a thread the release runs right here and completes with this call: the base library
  // then sends the prepared notice, outside every lock of this core, as the call's last act.
  if (!started) RunRelease(*run, previous, *worker, false);
  if (completesLater) *completesLater = started;
  PublishStateFunctions();
  return true;
}

void CDeviceDtmCore::RunRelease(ReleaseRun& run, std::shared_ptr<ReleaseRun> previous, Worker::Closed& worker,
                                bool notify) noexcept {
  bool current = false;
  CProgressTicker ticker;
  // A ticker that gets no thread is left out, never the release.
  RunGuarded(SafeTag(this), KRN_HERE, [&] {
    ticker.Initialize(*this, {}, true);
    ticker.RunProgress(std::chrono::milliseconds(500), 10, kShutdownText);
  });
  RunGuarded(SafeTag(this), KRN_HERE, [&] {
    worker.Join();  // every command still queued runs first
    // The release before this one closes its own connection first.
    if (previous) previous->Wait();
    previous.reset();
    // The connection this communication's connect opened: a later connect waits for this release.
    for (CDPV1AccessSynchron* access :
         {&m_oDPV1Access, &m_oReadAccess.DPV1Access(), &m_oWriteAccess.DPV1Access()})
      access->Disconnect();
    std::lock_guard lock(m_lifecycleLock);
    current = m_nCommunication == run.Communication();
    // A communication set meanwhile has the provider now; it is let go only with its own release.
    if (current) m_oCommunicationProvider.Release();
  });
  RunGuarded(SafeTag(this), KRN_HERE, [&] {
    ticker.Stop();
    ticker.End();
  });
  if (current && notify) {
    run.BeginTelling();
    // The answers of the pages that ran reach the controls before the frame hears of the release
    // (a frame that let the DTM go meanwhile closed them).
    RunGuarded(*this, KRN_HERE, [&] { GetUIManager().WaitIdle(); });
    // Looked at again right before telling: a communication set while the controls took their notes
    // silences the notice as one set before.
    current = IsAwaited(run);
  }
  if (!current) {
    Log(LOG_LEVEL_INFO,
        u"The release of a communication ended after a new one was set; the frame is not told");
  } else if (notify) {
    // Whatever failed, the frame hears that the release may go on, unless it has let the DTM go.
    RunGuarded(*this, KRN_HERE, [&] {
      SignalPreparedToReleaseCommunication();
      if (IsTerminated())
        Log(LOG_LEVEL_INFO, u"The release of the communication ended after the frame released the DTM");
    });
  }
  run.End();
}

bool CDeviceDtmCore::IsAwaited(const ReleaseRun& run) {
  std::lock_guard lock(m_lifecycleLock);
  return m_nCommunication == run.Communication() && CommunicationsSet() == run.SetsBefore();
}

void CDeviceDtmCore::StopThreads() noexcept {
  // No thread of this instance may outlive its members: the shutdown threads use the workers and the
  // provider, the worker uses everything.
  std::vector<ShutdownThread> shutdowns;
  {
    std::lock_guard lock(m_lifecycleLock);
    shutdowns.swap(m_shutdownThreads);
  }
  for (ShutdownThread& shutdown : shutdowns) EndThread(shutdown.thread);
  m_oCommandQueue.Stop();
}

bool CDeviceDtmCore::EndOnOwnThread(std::function<void()> destroy) noexcept {
  {
    std::lock_guard lock(m_lifecycleLock);
    const bool releasing = std::any_of(m_shutdownThreads.begin(), m_shutdownThreads.end(),
                                       [](const ShutdownThread& t) { return !t.run->HasEnded(); });
    // Nothing runs and no connection can be open: the object ends at once.
    if (!releasing && !m_oCommandQueue.IsRunning() && !m_oCommunicationProvider.IsInitialized()) return false;
  }
  if (dtmbase::StartClosingThread([this, destroy = std::move(destroy)] {
        StopThreads();
        // Let go with its communication still set, the DTM closes its device connection itself.
        m_oCommunicationProvider.Release();
        destroy();
      }))
    return true;
  // No thread to give: the same end runs on the caller, and the object then goes at once. The
  // caller is the frame, which never waits for a driver: the disconnect is sent, not waited for.
  StopThreads();
  m_oCommunicationProvider.ReleaseWithoutWaiting();
  return false;
}

void CDeviceDtmCore::EndThread(std::thread& thread) noexcept {
  if (!thread.joinable()) return;
  // Reached from within the thread's own last step (the prepared notice): it only has its return
  // left, and it cannot wait for itself.
  if (thread.get_id() == std::this_thread::get_id())
    thread.detach();
  else
    thread.join();
}
