// The hooks by which a device DTM core describes itself and keeps its data set, and the control's
// requests: read 90 (online state) and 91 (offline view) and write 92 (offline save) are answered on
// the caller's thread; every other code becomes a page command of the worker.
#include "com/errors.h"
#include "com/module.h"
#include "com/text.h"
#include "devicedtm/family/channel_address.h"
#include "devicedtm/family/data_set_values.h"
#include "devicedtm/family/description_documents.h"
#include "devicedtm/family/device_core.h"
#include "devicedtm/family/online_state.h"
#include "devicedtm/family/page_set.h"
#include "devicedtm/family/request_codes.h"
#include "devicedtm/family/ui_request_parser.h"
#include "dtmbase/documents/information_document.h"
#include "dtmbase/dtm_base_impl.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/language_support.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/request_id.h"
#include "dtmbase/ui_manager.h"
#include "dtmbase/user_dialog.h"
#include "xml/dom.h"

namespace {

using family::kOfflineViewReplyCode;
using family::kReadOfflineView;
using family::kReadOnlineState;
using family::kWriteOfflineSave;
constexpr char16_t kBusCategoryId[] = u"036D1499-387B-11D4-86E1-00E0987270B9";
constexpr char16_t kBusCategoryName[] = u"Profibus DP/V1";

enum FunctionId : int { kOnlineParameterize = 1, kOfflineParameterize = 2 };
constexpr std::uint8_t kNewBusAddress = 0;
constexpr int kLibraryNotification = 1;  // hook 19 after every state change

// A request that cannot be parsed, or whose answer cannot be built, is refused with the error's own
// code and a log line; it never leaves the entry as an exception.
template <class Body>
HRESULT ServeRequest(CDeviceDtmCore& core, const std::u16string& what, Body&& body) {
  try {
    body();
    return S_OK;
  } catch (const ComError& e) {
    core.Log(LOG_LEVEL_WARNING, what, e.description);
    return FAILED(e.hr) ? e.hr : E_FAIL;
  }
}

// A page request its page cannot run as given (a block it does not reach, values it would drop, names
// of no parameter) is refused at once: nothing is queued, so nothing is read or written.
void RefuseUnrunnablePage(const family::pages::PageSet& pages, const UIRequest& request, bool write) {
  if (const auto refusal = family::pages::RequestProblem(pages, request, write))
    throw ComError{E_INVALIDARG, refusal->Text(write), {}, {}};
}

// A data-set reply with its place among the data-set replies and the id of the save it follows.
std::u16string NumberedReply(const std::u16string& view, std::uint64_t sequence,
                             const std::u16string& requestId) {
  xml::Document document;
  if (!document.LoadXml(view)) return view;
  xml::Node root = document.DocumentElement();
  if (!root) return view;
  root.SetAttribute(family::kDataSetSequenceAttribute,
                    com::FormatDecimal(static_cast<std::int64_t>(sequence)));
  if (!requestId.empty()) root.SetAttribute(kRequestIdAttribute, requestId);
  return document.Xml();
}

}  // namespace

void CDeviceDtmCore::Callback_SetLanguage(const std::u16string& language) {
  CLanguageSupportImpl& languages = CLanguageSupportImpl::Instance();
  bool loaded = false;
  if (languages.CurrentLanguage() != language) {
    languages.SetLanguageFromString(LocalizationDocument(), language, false);
    loaded = true;
  }
  if (m_identity.publishFunctionsOnEveryLanguage || loaded || !GetFunctionManager().HasDocument())
    PublishStateFunctions();
}

bool CDeviceDtmCore::Callback_VerifyDeviceType(CDeviceType& deviceType) {
  return deviceType.GetVerInfo_Name() == m_identity.model;
}

void CDeviceDtmCore::Callback_GetDtmInformation(CDTMInformationDocumentImpl& document) {
  const DeviceDtmIdentity& id = m_identity;
  document.LoadTemplate(id.informationTemplate());
  document.SetFdtVersion(1, 2, 0, 0);
  document.SetVersionInformation(std::u16string(id.dtmName), std::u16string(id.vendor),
                                 std::u16string(id.dtmVersion), std::u16string(id.dtmDate));
  CDeviceType deviceType;
  if (document.DeviceTypeCount() < 1 || !document.GetDeviceType(0, deviceType)) return;
  deviceType.SetVersionInfo(std::u16string(id.model), std::u16string(id.vendor),
                            std::u16string(id.deviceVersion), std::u16string(id.deviceDate));
  deviceType.AddBusCategory(kBusCategoryId, kBusCategoryName, CDeviceType::kRequired);
}

CLSID CDeviceDtmCore::Callback_GetClassId() {
  return m_identity.classId;
}

void CDeviceDtmCore::Callback_GetLoggerConfiguration() {
  // The library's own directory, not the frame's: the data-set table lives in the DTM's module.
  const std::string directory = com::ModuleDirectoryOf(reinterpret_cast<const void*>(m_identity.dataSet));
  CLogger::Instance().Configure(LoggerConfigurationFor(directory));
}

std::u16string CDeviceDtmCore::Callback_GetTag() {
  return m_oTag.GetValue();
}

bool CDeviceDtmCore::Callback_InvokeFunction(int functionId, const std::u16string& /*invokeId*/,
                                             std::u16string& /*reply*/, bool* goesOn) {
  if (functionId != kOnlineParameterize) return false;
  if (goesOn) *goesOn = false;
  CUserDialog(*this).ShowDialog(CUserDialog::kExclamation, u"DTM", u"Function was executed synchronously.");
  return true;
}

void CDeviceDtmCore::Callback_InitNew(CDeviceType& /*deviceType*/) {
  CPersistenceManager& persistence = GetPersistenceManager();
  // Registration order is the stored order: tag, bus information, then the data-set table.
  m_oTag.SetValue(std::u16string(m_identity.model));
  persistence.Register(m_oTag);
  m_oBusInformation.SetBusAddress(kNewBusAddress);
  persistence.Register(m_oBusInformation);
  SetDataSetDefaults(DataSet(), persistence);
  for (int id : {kOnlineParameterize, kOfflineParameterize})
    GetFunctionManager().RegisterFunction(
        std::make_unique<CFunctionActiveX>(id, std::u16string(m_identity.controlProgId), GetUIManager()));
  if (m_identity.libraryNotification) GetBaseImpl().RegisterLibraryNotification(kLibraryNotification, true);
  m_identity.accessLock();  // exists from the first new instance on
  m_bstrStateText.Reset();
}

void CDeviceDtmCore::Callback_GetParameters(CDTMParameterDocumentImpl& document) {
  ExportDataSet(Changes(), m_oBusInformation, document);
}

bool CDeviceDtmCore::Callback_SetParameters(CDTMParameterDocumentImpl& document) {
  std::optional<std::uint8_t> asked;
  std::u16string kept;
  try {
    kept = ImportDataSet(Changes(), document, m_oTag, m_oBusInformation, [&](std::uint8_t address) {
      asked = address;
      return AskChannelForAddress(*this, GetCommunication(), address);
    });
  } catch (const ComError& e) {
    // Refused values: the warning names them; the base library then answers the import false.
    Log(LOG_LEVEL_WARNING, u"Parameter import refused", e.description);
    throw;
  }
  if (!kept.empty()) {
    // The rest is imported; the frame hears why the address is not.
    const std::u16string text = u"The imported bus address " + com::FormatDecimal(asked.value_or(0)) +
                                u" is not taken (" + kept + u"); the DTM keeps bus address " +
                                m_oBusInformation.GetBusAddressText() + u".";
    Log(LOG_LEVEL_WARNING, text);
    SignalError(text);
  }
  SendDataSetToAllControls();
  return true;
}

family::DataSetChanges CDeviceDtmCore::Changes() {
  return {GetPersistenceManager(), DataSet(), m_offlineChanges};
}

long CDeviceDtmCore::GetOfflineViewData() {
  SendDataSetToAllControls();
  return 0;
}

void CDeviceDtmCore::SendDataSetToAllControls(long code, const std::u16string& requestId) {
  // Built and queued under the data set's hold: a change on another thread comes before it or after
  // it, and so does that change's reply, so no control ends on a data set older than the one held.
  const auto hold = GetPersistenceManager().HoldDataSet();
  GetUIManager().NotifyAll(code, NumberedReply(Changes().ViewDocument(), ++m_nDataSetReplies, requestId));
}

long CDeviceDtmCore::StoreOfflineValues(const UIRequest& request) {
  // Attribute k carries data-set row k; PVTypeTRD (row 0) is not the control's to change. Every
  // value is checked before one is stored: an unusable one refuses the request, and so does a value
  // beyond those the save takes, which would otherwise be dropped unseen.
  const std::size_t takes = m_identity.offlineSaveValues;
  if (request.m_nLastGiven > takes)
    throw ComError{E_INVALIDARG,
                   u"Values refused, nothing stored: the offline save takes Attribute1 to Attribute" +
                       com::FormatDecimal(static_cast<std::int64_t>(takes)) +
                       u", the request gives Attribute" +
                       com::FormatDecimal(static_cast<std::int64_t>(request.m_nLastGiven)),
                   {},
                   {}};
  OfferedValues offered(m_identity.dataSet().size());
  for (std::size_t k = 1; k <= takes && k < offered.size(); ++k) offered[k] = request.Value(k);
  // A save that changes a value makes the data set differ from the device.
  Changes().Change(offered);
  GetPersistenceManager().NotifyModified();
  SendDataSetToAllControls(kOfflineViewReplyCode, request.m_strRequestId);
  return 0;
}

HRESULT CDeviceDtmCore::UIReadRequest(const std::u16string& code, const std::u16string& request,
                                      std::u16string* /*reply: never written*/) {
  return ServeRequest(*this, u"Read request failed", [&] {
    const UIRequest parsed = ParseUIRequest(code, request, m_identity.readRequestValues);
    if (parsed.m_nCode == kReadOnlineState) ReplyOnlineState();  // and queued below: an empty reply follows
    if (parsed.m_nCode == kReadOfflineView) {
      GetOfflineViewData();
      return;
    }
    RefuseUnrunnablePage(Pages(), parsed, false);
    // A page request that no worker takes is dropped; the control then gets no reply.
    PostCommand(CommandRequest::ForPage(CommandKind::ReadBlock, parsed));
  });
}

HRESULT CDeviceDtmCore::UIWriteRequest(const std::u16string& code, const std::u16string& request,
                                       std::u16string* /*reply: never written*/) {
  return ServeRequest(*this, u"Write request failed", [&] {
    const UIRequest parsed = ParseUIRequest(code, request, m_identity.writeRequestValues);
    if (parsed.m_nCode == kWriteOfflineSave) {
      StoreOfflineValues(parsed);
      return;
    }
    RefuseUnrunnablePage(Pages(), parsed, true);
    PostCommand(CommandRequest::ForPage(CommandKind::WriteBlock, parsed));
  });
}

long CDeviceDtmCore::ReplyOnlineState() {
  // Online only while the connection the connect command opened still stands: an abort from the
  // parent or a failed connect makes the instance offline as a release does.
  const bool online = m_bstrStateText.IsConnected() && m_oPAUtilities.IsConnected();
  GetUIManager().NotifyAll(family::kOnlineStateReplyCode, online ? kOnlineStateOnline : kOnlineStateOffline);
  return 0;
}
