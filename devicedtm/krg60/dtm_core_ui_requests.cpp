// The control's requests: read 90 (online state) and 91 (offline view) and write 92 (offline save)
// are answered here on the caller's thread; every other code becomes a page command of the worker.
// A read request carries Attribute1 to Attribute11, a write request Attribute1 to Attribute36.
#include "com/errors.h"
#include "devicedtm/krg60/dtm_core_impl.h"
#include "devicedtm/krn40/shared/online_state.h"
#include "devicedtm/krn40/shared/ui_request_parser.h"
#include "dtmbase/logger.h"
#include "dtmbase/ui_manager.h"

namespace krg60 {

namespace {
constexpr std::int32_t kReadOnlineState = 90;
constexpr std::int32_t kReadOfflineView = 91;
constexpr std::int32_t kWriteOfflineSave = 92;
// A request that cannot be parsed, or whose answer cannot be built, is refused with the error's own
// code and a log line; it never leaves the entry as an exception.
template <class Body>
HRESULT ServeRequest(CDTMCoreImpl& core, const std::u16string& what, Body&& body) {
  try {
    body();
    return S_OK;
  } catch (const ComError& e) {
    core.Log(LOG_LEVEL_WARNING, what, e.description);
    return FAILED(e.hr) ? e.hr : E_FAIL;
  }
}

}  // namespace

HRESULT CDTMCoreImpl::UIReadRequest(const std::u16string& code, const std::u16string& request,
                                    std::u16string* /*reply: never written*/) {
  return ServeRequest(*this, u"Read request failed", [&] {
    const UIRequest parsed = ParseUIRequest(code, request, kReadRequestValues);
    if (parsed.m_nCode == kReadOnlineState) ReplyOnlineState();  // and queued below: an empty reply follows
    if (parsed.m_nCode == kReadOfflineView) {
      GetOfflineViewData();
      return;
    }
    // A page request that no worker takes is dropped; the control then gets no reply.
    m_oCommandQueue.Post(
        std::make_unique<CommandRequest>(CommandRequest::ForPage(CommandKind::ReadBlock, parsed)));
  });
}

HRESULT CDTMCoreImpl::UIWriteRequest(const std::u16string& code, const std::u16string& request,
                                     std::u16string* /*reply: never written*/) {
  return ServeRequest(*this, u"Write request failed", [&] {
    const UIRequest parsed = ParseUIRequest(code, request, kWriteRequestValues);
    if (parsed.m_nCode == kWriteOfflineSave) {
      StoreOfflineValues(parsed);
      return;
    }
    m_oCommandQueue.Post(
        std::make_unique<CommandRequest>(CommandRequest::ForPage(CommandKind::WriteBlock, parsed)));
  });
}

long CDTMCoreImpl::ReplyOnlineState() {
  GetUIManager().NotifyAll(0, m_bstrStateText.IsConnected() ? kOnlineStateOnline : kOnlineStateOffline);
  return 0;
}

}  // namespace krg60
