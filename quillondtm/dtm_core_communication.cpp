// QuillonDTM's communication: start and shutdown of the job handler, the reaction to state changes,
// the control's requests, and the bus addresses of the DTMs below the channel.
#include "dtmbase/channel/conversions.h"
#include "dtmbase/channel/dtm_proxy.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/progress_ticker.h"
#include "quillondtm/dtm_core_impl.h"

namespace quillon {

bool CDTMCoreImpl::Callback_SetCommunication() {
  m_jobHandler.Start();
  return true;
}

bool CDTMCoreImpl::Callback_PrepareToReleaseCommunication(bool* completesLater) {
  if (completesLater) *completesLater = true;
  std::lock_guard lock(m_shutdownLock);
  if (m_shutdownThread.joinable()) m_shutdownThread.join();  // an earlier release has ended
  m_shutdownThread = std::thread([this] { ShutdownThread(); });
  return true;
}

void CDTMCoreImpl::ShutdownThread() {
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
  // Whatever failed, the frame hears that the release may go on.
  try {
    SetState(DtmState::CommunicationSet, true, {});
  } catch (...) {
    LogCurrentException(SafeTag(this), KRN_HERE);
  }
  SignalPreparedToReleaseCommunication();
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
        LogCurrentException(SafeTag(this), {"dtmcoreimpl", __LINE__, "CDTMCoreImpl::OnSetChildrenAddresses"});
      }
    }
    if (!done) devices.SetError(i, u"Address is not set successfully.");
    proxy.Release();
  }
}

}  // namespace quillon
