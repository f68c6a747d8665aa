// Commands of a device DTM core: the worker's processor, the connect command, the page dispatchers
// and the transfer requests. Setting and releasing the communication: device_core_lifecycle.cpp.
#include "devicedtm/family/device_core.h"

#include "com/text.h"
#include "devicedtm/family/command_guard.h"
#include "devicedtm/family/description_documents.h"
#include "devicedtm/family/page_list.h"
#include "devicedtm/family/request_codes.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/logger.h"
#include "dtmbase/request_id.h"
#include "dtmbase/ui_manager.h"

CDeviceDtmCore::CDeviceDtmCore(const DeviceDtmIdentity& identity)
    : m_identity(identity), m_dtmVariables(new CStringObject[identity.dataSet().size()]) {
  if (!identity.signalFunctionsOnCommunicationChange) return;
  for (DtmState state : {DtmState::Configured, DtmState::CommunicationSet})
    GetStateTracker().Register(m_communicationObserver, state);
}

CDeviceDtmCore::~CDeviceDtmCore() {
  StopThreads();
  GetStateTracker().Unregister(m_communicationObserver);
}

void CDeviceDtmCore::CommunicationStateObserver::OnStateChanged(DtmState left, DtmState entered,
                                                                const std::u16string& /*detail*/) {
  const bool set = left == DtmState::Configured && entered == DtmState::CommunicationSet;
  const bool released = left == DtmState::CommunicationSet && entered == DtmState::Configured;
  if (set || released) m_core.SignalFunctionChanged();
}

bool CDeviceDtmCore::PostCommand(CommandRequest command) {
  return m_oCommandQueue.Post(std::make_unique<CommandRequest>(std::move(command)));
}

void CDeviceDtmCore::ProcessCommand(CommandRequest* command) {
  if (!command) return;
  RunGuarded(*this, KRN_HERE, [&] {
    // The frame has let the DTM go: nobody is left to answer, and a command not begun is dropped.
    if (IsTerminated()) return LogReleased(*command, u" not run: the frame released the DTM");
    RunCommand(*command);
    // The frame let the DTM go while the command ran: what it had to report reached nobody.
    if (IsTerminated())
      LogReleased(*command, u" ended after the frame released the DTM; nothing was reported");
  });
}

void CDeviceDtmCore::LogReleased(const CommandRequest& command, const std::u16string& what) {
  static constexpr const char16_t* kNames[] = {u"Connect", u"ReadBlock", u"WriteBlock", u"UploadAll",
                                               u"DownloadAll"};
  const bool named = command.m_nCommand >= 0 && command.m_nCommand < static_cast<int>(std::size(kNames));
  Log(LOG_LEVEL_INFO,
      (named ? std::u16string(kNames[command.m_nCommand])
             : u"Command " + com::FormatDecimal(command.m_nCommand)) +
          what,
      command.m_bstrArgument.empty() ? command.m_request.m_strCode : command.m_bstrArgument);
}

void CDeviceDtmCore::RunCommand(CommandRequest& command) {
  RunGuarded(*this, KRN_HERE, [&] {
    switch (command.m_nCommand) {
      case CommandKind::Connect:
        Connect();
        break;
      case CommandKind::ReadBlock:
        ReadBlock(command.m_request);
        break;
      case CommandKind::WriteBlock:
        WriteBlock(command.m_request);
        break;
      case CommandKind::UploadAll:
        UploadAll(command.m_bstrArgument, command.m_nOfflineChangesSeen);
        SetConnectedWhenOpen();
        break;
      case CommandKind::DownloadAll:
        DownloadAll(command.m_bstrArgument);
        SetConnectedWhenOpen();
        break;
      default:
        break;  // the queue carries any value; only 0 to 4 mean work
    }
  });
}

void CDeviceDtmCore::SetConnectedWhenOpen() {
  if (m_oPAUtilities.IsConnected()) m_bstrStateText.SetConnected();
}

void CDeviceDtmCore::Connect() {
  std::shared_ptr<ReleaseRun> awaited;
  {
    std::lock_guard lock(m_lifecycleLock);
    // A release that overtook this connect: the instance stays offline and opens nothing.
    if (!m_oCommandQueue.IsWorkerThread()) return;
    awaited = m_awaitedRelease;
  }
  // The release of the communication before this one still closes that one's connection and may
  // still let go of the channel: it ends first, so that it finds nothing of this communication.
  if (awaited) awaited->Wait();
  {
    std::lock_guard lock(m_lifecycleLock);
    if (!m_oCommandQueue.IsWorkerThread() || IsTerminated()) return;
    if (m_awaitedRelease == awaited) m_awaitedRelease.reset();
    m_bstrStateText.EndRelease();
  }
  if (m_oPAUtilities.IsConnected()) return;
  const std::u16string tag = Callback_GetTag();
  const std::uint8_t busAddress = m_oBusInformation.GetBusAddress();
  bool opened = false;
  try {
    m_oPAUtilities.OpenDeviceConnection(busAddress, 0, tag);
    opened = m_oPAUtilities.IsConnected();
  } catch (...) {
    m_bstrStateText.SetDisconnected();
    throw;
  }
  if (!opened) {
    m_bstrStateText.SetDisconnected();
    return;
  }
  if (m_bstrStateText.SetConnected()) PublishStateFunctions();
}

void CDeviceDtmCore::PublishStateFunctions() {
  {
    // The state is read where the document is set, so the last document set is always the one of
    // the state the instance is in, however a connect and a release interleave.
    std::lock_guard lock(m_functionsLock);
    GetFunctionManager().SetDocument(m_bstrStateText.IsConnected() ? OnlineFunctionsDocument()
                                                                   : OfflineFunctionsDocument());
  }
  SignalFunctionChanged();
}

std::u16string CDeviceDtmCore::PageList() const {
  return family::PageListDocument({Pages(), m_identity.dataSet(), m_identity.readRequestValues,
                                   m_identity.writeRequestValues, m_identity.offlineSaveValues});
}

void CDeviceDtmCore::ReadBlock(const UIRequest& request) {
  std::lock_guard device(m_identity.accessLock());
  // Taken before the reads: a write after it is one the answer may not show.
  const std::uint64_t generation = m_generations.Current();
  family::PageReply reply;
  family::pages::RunReadPage(Pages(), m_oReadAccess.PAUtilities(), request, reply, Callback_GetTag(),
                             m_identity.dataSet());
  // Every control gets the page; the name the request gave tells them whose read it answers, and the
  // count of writes it was read at lets the control's write be refused when another writer came since.
  if (reply.code != 0 && !request.m_strRequestId.empty()) {
    std::u16string named = WithRequestId(reply.text, request.m_strRequestId);
    if (!named.empty())
      named = WithRootAttribute(named, family::kGenerationAttribute,
                                com::FormatDecimal(static_cast<std::int64_t>(generation)));
    if (!named.empty()) reply.text = std::move(named);
  }
  GetUIManager().NotifyAll(reply.code, reply.text);
}

void CDeviceDtmCore::WriteBlock(const UIRequest& request) {
  std::lock_guard device(m_identity.accessLock());
  const std::u16string tag = Callback_GetTag();
  if (RefuseWrittenSince(request)) {
    GetUIManager().NotifyAll(family::kWriteReplyCode, std::u16string());
    return;
  }
  const family::pages::WriteRun run =
      family::pages::RunWritePage(Pages(), m_oWriteAccess.PAUtilities(), request, tag);
  if (!run.served) Log(LOG_LEVEL_WARNING, u"No page serves write code " + request.m_strCode);
  GetUIManager().NotifyAll(family::kWriteReplyCode, std::u16string());  // no write page answers more
  // Only a write that may have reached the device changes what the controls read of it.
  if (run.written.Any()) DeviceWritten(run.written, request.m_strRequestId, request.m_strWriter);
}

bool CDeviceDtmCore::RefuseWrittenSince(const UIRequest& request) {
  // A write that carries no count (the frame's, a caller's own) is taken as it comes.
  if (request.m_nGeneration == 0) return false;
  if (!family::pages::Connected(m_oWriteAccess.PAUtilities())) return false;
  const family::pages::WrittenParameters since = m_generations.WrittenSince(
      family::pages::ParametersOfWrite(Pages(), request), request.m_nGeneration, request.m_strWriter);
  if (!since.Any()) return false;
  Log(LOG_LEVEL_WARNING, u"Write code " + request.m_strCode +
                             u" not made: the device was written since the values it keeps were read");
  GetUIManager().NotifyAll(
      family::kWriteRefusedReplyCode,
      family::pages::WrittenNote(family::pages::AnswersReading(Pages(), since), request.m_strRequestId));
  return true;
}

void CDeviceDtmCore::DeviceWritten(const family::pages::WrittenParameters& written,
                                   const std::u16string& requestId, const std::u16string& writer) {
  m_generations.Wrote(written, writer);
  const auto answers = family::pages::AnswersReading(Pages(), written);
  if (answers.empty()) return;
  GetUIManager().NotifyAll(family::kDeviceWrittenReplyCode, family::pages::WrittenNote(answers, requestId));
}

HRESULT CDeviceDtmCore::RequestTransfer(CommandKind kind, const std::u16string& invokeId,
                                        VARIANT_BOOL* result) {
  if (result) *result = VARIANT_FALSE;
  // Each transfer carries the id of its own request, so two requests in a row report their own ids;
  // a request no worker takes is answered false, as no transfer will follow.
  RunGuarded(SafeTag(this), KRN_HERE, [&] {
    VerifyCondition(DtmEntry::OnlineParameter);
    // An upload keeps what an offline change gives a text from now on, however long it waits to run.
    const std::uint64_t seen = kind == CommandKind::UploadAll ? Changes().OfflineChangesSoFar() : 0;
    if (PostCommand(CommandRequest::ForTransfer(kind, invokeId, seen)) && result) *result = VARIANT_TRUE;
  });
  return S_OK;
}

HRESULT CDeviceDtmCore::RequestUploadAll(const std::u16string& invokeId,
                                         const std::u16string& /*parameterPath*/, VARIANT_BOOL* result) {
  return RequestTransfer(CommandKind::UploadAll, invokeId, result);
}

HRESULT CDeviceDtmCore::RequestDownloadAll(const std::u16string& invokeId,
                                           const std::u16string& /*parameterPath*/, VARIANT_BOOL* result) {
  return RequestTransfer(CommandKind::DownloadAll, invokeId, result);
}
