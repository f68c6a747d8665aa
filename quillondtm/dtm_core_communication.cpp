// QuillonDTM's communication: start and shutdown of the job handler, the reaction to state changes,
// the control's requests, and the bus addresses of the DTMs below the channel.
#include <atomic>
#include <system_error>

#include "com/text.h"
#include "dtmbase/channel/conversions.h"
#include "dtmbase/channel/dtm_proxy.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/logger.h"
#include "dtmbase/progress_ticker.h"
#include "quillondtm/dtm_core_impl.h"

namespace quillon {
namespace {
std::atomic<bool> failShutdownThread{false};
}  // namespace

void CDTMCoreImpl::FailShutdownThreadForTests(bool fail) {
  failShutdownThread = fail;
}

bool CDTMCoreImpl::Callback_SetCommunication() {
  m_jobHandler.Start();
  return true;
}

bool CDTMCoreImpl::Callback_PrepareToReleaseCommunication(bool* completesLater) {
  std::thread previous;
  bool started = false;
  {
    std::lock_guard lock(m_shutdownLock);
    previous = std::move(m_shutdownThread);  // an earlier release has ended
    try {
      if (failShutdownThread)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      m_shutdownThread = std::thread([this] {
        ShutdownThread();
        // Whatever failed, the frame hears that the release may go on, unless it has let the DTM go.
        SignalPreparedToReleaseCommunication();
        try {
          if (IsTerminated())
            Log(LOG_LEVEL_INFO, u"The release of the communication ended after the frame released the DTM");
        } catch (...) {
          // Nothing of this thread may end the process; the entry is lost.
        }
      });
      started = true;
    } catch (const std::system_error& e) {
      Log(LOG_LEVEL_ERROR, u"Shutdown thread could not be started", com::FromUtf8(e.what()));
    }
  }
  if (previous.joinable()) {
    if (previous.get_id() == std::this_thread::get_id())
      previous.detach();  // released again from within the earlier release's own signal
    else
      previous.join();
  }
  // Without a thread the release runs right here and completes with this call: the base library then
  // sends the prepared notice, outside the shutdown lock, as the call's last act.
  if (!started) ShutdownThread();
  if (completesLater) *completesLater = started;
  return true;
}

void CDTMCoreImpl::ShutdownThread() noexcept {
  try {
    CProgressTicker ticker;
    ticker.Initialize(*this, {}, true);
    ticker.RunProgress(500, 10, u"Shutdown ... Please wait...");
    m_jobHandler.Stop();  // the running and the queued jobs end first
    CloseAllLinks();      // no connection outlives the release, nor its server object
    ticker.Stop();
    ticker.End();
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
  }
  try {
    // A DTM on the online road is CommunicationSet again. One the frame has moved on meanwhile (its
    // communication released, or the DTM itself) keeps the state the frame gave it.
    SetStateFrom({DtmState::GoingOnline, DtmState::Online, DtmState::GoingOffline},
                 DtmState::CommunicationSet, {});
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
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

void CDTMCoreImpl::OnSetChildrenAddresses(CChannel& /*channel*/, CDtmDeviceList& devices) {
  for (std::size_t i = 0; i < devices.Entries().size(); ++i) {
    const CDtmDeviceList::Entry& entry = devices.Entries()[i];
    CDTMProxy proxy(*this);
    proxy.LoadDTM(entry.systemTag);
    bool done = false;
    for (const std::u16string& address : entry.busAddresses) {
      try {
        const std::uint8_t busAddress = CConversions::to_byte(address);
        CMasterSlaveBusInfo busInformation;
        proxy.GetBusInformation(busInformation);
        busInformation.SetBusAddress(busAddress);
        proxy.SetBusInformation(busInformation);
        done = true;
        break;
      } catch (...) {
        LogCurrentException(SafeTag(this), KRN_HERE);
      }
    }
    if (!done) devices.SetError(i, u"Address is not set successfully.");
    proxy.Release();
  }
}

}  // namespace quillon
