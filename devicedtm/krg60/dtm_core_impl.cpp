// Commands and the communication lifecycle of the KRG60 core: the worker's processor, the connect
// command, setting and releasing the communication, the page dispatchers and the transfer requests.
#include "devicedtm/krg60/dtm_core_impl.h"

#include <functional>
#include <system_error>

#include "com/text.h"
#include "devicedtm/krg60/device_access_lock.h"
#include "devicedtm/krg60/device_description.h"
#include "devicedtm/krg60/page_dispatch.h"
#include "devicedtm/krn40/shared/command_guard.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/logger.h"
#include "dtmbase/progress_ticker.h"
#include "dtmbase/ui_manager.h"

namespace krg60 {

namespace {
constexpr char16_t kShutdownText[] = u"Shutdown ... Please wait...";
}  // namespace

CDTMCoreImpl::~CDTMCoreImpl() {
  // No thread of this instance may outlive its members: the shutdown thread uses the worker and the
  // provider, the worker uses everything.
  std::thread shutdown;
  {
    std::lock_guard lock(m_shutdownLock);
    shutdown = std::move(m_shutdownThread);
  }
  if (shutdown.joinable()) {
    // Released from within its own last step (the prepared notice): it only has its return left.
    if (shutdown.get_id() == std::this_thread::get_id())
      shutdown.detach();
    else
      shutdown.join();
  }
  m_oCommandQueue.Stop();
}

void CDTMCoreImpl::ProcessCommand(CommandRequest* command) {
  if (!command) return;
  RunGuarded(SafeTag(this), KRN_HERE, [&] {
    switch (command->m_nCommand) {
      case CommandKind::Connect:
        Connect();
        break;
      case CommandKind::ReadBlock:
        ReadBlock(command->m_request);
        break;
      case CommandKind::WriteBlock:
        WriteBlock(command->m_request);
        break;
      case CommandKind::UploadAll:
        UploadAll(command->m_bstrArgument);
        SetConnectedWhenOpen();
        break;
      case CommandKind::DownloadAll:
        DownloadAll(command->m_bstrArgument);
        SetConnectedWhenOpen();
        break;
      default:
        break;  // the queue carries any value; only 0 to 4 mean work
    }
  });
}

void CDTMCoreImpl::SetConnectedWhenOpen() {
  if (m_oPAUtilities.IsConnected()) m_bstrStateText.SetConnected();
}

void CDTMCoreImpl::Connect() {
  if (m_oPAUtilities.IsConnected()) return;
  const std::u16string tag = Callback_GetTag();
  const std::uint8_t busAddress = m_oBusInformation.GetBusAddress();
  m_oPAUtilities.OpenDeviceConnection(busAddress, 0, tag);
  if (!m_oPAUtilities.IsConnected()) return;
  m_bstrStateText.SetConnected();
  PublishFunctionsDocument(OnlineFunctionsDocument());
}

void CDTMCoreImpl::ReadBlock(const UIRequest& request) {
  std::lock_guard device(DeviceAccessLock());
  const std::u16string tag = Callback_GetTag();
  PageReply reply;
  RunReadPage(PageCall{m_oReadAccess, request, tag}, reply);
  GetUIManager().NotifyAll(reply.code, reply.text);
}

void CDTMCoreImpl::WriteBlock(const UIRequest& request) {
  std::lock_guard device(DeviceAccessLock());
  const std::u16string tag = Callback_GetTag();
  PageReply reply;
  RunWritePage(PageCall{m_oWriteAccess, request, tag}, reply);
  GetUIManager().NotifyAll(reply.code, reply.text);
}

bool CDTMCoreImpl::Callback_SetCommunication() {
  m_oCommandQueue.Start(this, &CDTMCoreImpl::ProcessCommand);
  m_bstrStateText.EndRelease();
  m_oCommunicationProvider.Initialize(this);
  for (CDPV1AccessSynchron* access :
       {&m_oDPV1Access, &m_oReadAccess.DPV1Access(), &m_oWriteAccess.DPV1Access()})
    access->Bind(m_oCommunicationProvider);
  // Every page command and both transfers use the one connection the connect command opens.
  for (CProfibusPAUtilities* utilities :
       {&m_oPAUtilities, &m_oReadAccess.PAUtilities(), &m_oWriteAccess.PAUtilities()})
    utilities->Bind(m_oDPV1Access);
  m_oCommandQueue.Post(std::make_unique<CommandRequest>(CommandRequest::ForConnect()));
  return true;
}

bool CDTMCoreImpl::Callback_PrepareToReleaseCommunication(bool* completesLater) {
  if (completesLater) *completesLater = true;
  m_bstrStateText.BeginRelease();
  {
    std::lock_guard lock(m_shutdownLock);
    // A previous release has signalled its end already; its thread only has its last steps left.
    if (m_shutdownThread.joinable()) m_shutdownThread.join();
    try {
      m_shutdownThread = std::thread([this] { ShutdownThread(); });
    } catch (const std::system_error& e) {
      // The frame waits for the prepared notice: without a thread the release runs right here.
      Log(LOG_LEVEL_ERROR, u"Shutdown thread could not be started", com::FromUtf8(e.what()));
      ShutdownThread();
    }
  }
  PublishFunctionsDocument(OfflineFunctionsDocument());
  return true;
}

void CDTMCoreImpl::ShutdownThread() {
  {
    CProgressTicker ticker;
    ticker.Initialize(*this, {}, true);
    ticker.RunProgress(std::chrono::milliseconds(500), 10, kShutdownText);
    m_oCommandQueue.Stop();  // every command still queued runs first
    m_oCommunicationProvider.Release();
    ticker.Stop();
    ticker.End();
  }
  SignalPreparedToReleaseCommunication();
}

HRESULT CDTMCoreImpl::RequestTransfer(CommandKind kind, const std::u16string& invokeId,
                                      VARIANT_BOOL* result) {
  if (result) *result = VARIANT_FALSE;
  // Each transfer carries the id of its own request, so two requests in a row report their own ids.
  RunGuarded(SafeTag(this), KRN_HERE, [&] {
    VerifyCondition(DtmEntry::OnlineParameter);
    if (m_oCommandQueue.Post(std::make_unique<CommandRequest>(CommandRequest::ForTransfer(kind, invokeId))) &&
        result)
      *result = VARIANT_TRUE;
  });
  return S_OK;
}

HRESULT CDTMCoreImpl::RequestUploadAll(const std::u16string& invokeId,
                                       const std::u16string& /*parameterPath*/, VARIANT_BOOL* result) {
  return RequestTransfer(CommandKind::UploadAll, invokeId, result);
}

HRESULT CDTMCoreImpl::RequestDownloadAll(const std::u16string& invokeId,
                                         const std::u16string& /*parameterPath*/, VARIANT_BOOL* result) {
  return RequestTransfer(CommandKind::DownloadAll, invokeId, result);
}

}  // namespace krg60
