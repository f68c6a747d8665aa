// The control's requests: read 90 (online state) and 91 (offline view) and write 92 (offline save)
// are answered here on the caller's thread; every other code becomes a page command of the worker.
#include "com/errors.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "devicedtm/krn40/shared/online_state.h"
#include "devicedtm/krn40/shared/ui_request_parser.h"
#include "dtmbase/logger.h"
#include "dtmbase/ui_manager.h"

namespace krn40 {

namespace {
constexpr std::int32_t kReadOnlineState = 90;
constexpr std::int32_t kReadOfflineView = 91;
constexpr std::int32_t kWriteOfflineSave = 92;
}  // namespace

HRESULT CDTMCoreImpl::UIReadRequest(const std::u16string& code, const std::u16string& request,
                                    std::u16string* /*reply: never written*/) {
  UIRequest parsed;
  try {
    parsed = ParseUIRequest(code, request, kRequestValues);
  } catch (const ComError& e) {
    Log(LOG_LEVEL_WARNING, u"Read request refused: " + e.description);
    return e.hr;
  }
  if (parsed.m_nCode == kReadOnlineState) ReplyOnlineState();  // and queued below: an empty reply follows
  if (parsed.m_nCode == kReadOfflineView) {
    GetOfflineViewData();
    return S_OK;
  }
  // A page request that no worker takes is dropped; the control then gets no reply.
  m_oCommandQueue.Post(
      std::make_unique<CommandRequest>(CommandRequest::ForPage(CommandKind::ReadBlock, parsed)));
  return S_OK;
}

HRESULT CDTMCoreImpl::UIWriteRequest(const std::u16string& code, const std::u16string& request,
                                     std::u16string* /*reply: never written*/) {
  UIRequest parsed;
  try {
    parsed = ParseUIRequest(code, request, kRequestValues);
  } catch (const ComError& e) {
    Log(LOG_LEVEL_WARNING, u"Write request refused: " + e.description);
    return e.hr;
  }
  if (parsed.m_nCode == kWriteOfflineSave) {
    StoreOfflineValues(parsed);
    return S_OK;
  }
  m_oCommandQueue.Post(
      std::make_unique<CommandRequest>(CommandRequest::ForPage(CommandKind::WriteBlock, parsed)));
  return S_OK;
}

long CDTMCoreImpl::ReplyOnlineState() {
  GetUIManager().NotifyAll(0, m_bstrStateText.IsConnected() ? kOnlineStateOnline : kOnlineStateOffline);
  return 0;
}

}  // namespace krn40
