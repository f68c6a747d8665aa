// The code-to-page step of the KHX70 dispatchers: the shared core holds DeviceAccessLock and hands on
// the reply; here the command's code finds its page row and the shared engine runs it on the side's
// PA utilities.
#include "devicedtm/khx70/dtm_core_impl.h"
#include "devicedtm/khx70/pages/read_pages.h"
#include "devicedtm/khx70/pages/write_pages.h"

namespace khx70 {

namespace {
constexpr std::int32_t kParamValueCode = 35;
}  // namespace

bool CDTMCoreImpl::RunReadPage(krn40::BlockAccess& access, const UIRequest& request,
                               krn40::PageReply& reply) {
  // Read 35 chooses its one parameter by the request's block name and parameter name.
  if (request.m_nCode == kParamValueCode) {
    krn40::pages::RunRead(pages::ParamValuePage(request.Value(1), request.Value(2)), access.PAUtilities(),
                          request.m_values, reply);
    return true;
  }
  // Read codes 5 and 12, and every code outside 1..37, have no page: the reply stays (0, "").
  const pages::ReadPage* page = pages::FindReadPage(request.m_nCode);
  if (page == nullptr) return false;
  krn40::pages::RunRead(*page, access.PAUtilities(), request.m_values, reply);
  return true;
}

bool CDTMCoreImpl::RunWritePage(krn40::BlockAccess& access, const UIRequest& request,
                                const std::u16string& tag) {
  const pages::WritePage* page = pages::FindWritePage(request.m_nCode);
  if (page == nullptr) return false;
  krn40::pages::RunWrite(*page, access.PAUtilities(), request.m_values, tag);
  return true;
}

}  // namespace khx70
