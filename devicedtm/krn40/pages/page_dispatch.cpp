// The code-to-page step of the KRN40 dispatchers: the core holds DeviceAccessLock and hands on the
// reply; here the command number finds its page row and the engine runs it on the side's utilities.
#include "devicedtm/krn40/page_dispatch.h"

#include "devicedtm/family/block_access.h"
#include "devicedtm/family/page_engine.h"
#include "devicedtm/krn40/pages/read_pages.h"
#include "devicedtm/krn40/pages/write_pages.h"

namespace krn40 {

bool RunReadPage(const PageCall& call, PageReply& reply) {
  const pages::ReadPage* page = pages::FindReadPage(call.request.m_nCode);
  if (page == nullptr) return false;
  pages::RunRead(*page, call.access.PAUtilities(), call.request.m_values, reply);
  return true;
}

bool RunWritePage(const PageCall& call, PageReply& /*reply*/) {
  const pages::WritePage* page = pages::FindWritePage(call.request.m_nCode);
  if (page == nullptr) return false;
  pages::RunWrite(*page, call.access.PAUtilities(), call.request.m_values, call.tag);
  return true;
}

}  // namespace krn40
