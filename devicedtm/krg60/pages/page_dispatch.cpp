// The code-to-page step of the KRG60 dispatchers: the command number finds its page row (read 41
// builds its one-parameter page from the request) and the shared engine runs it on the side's
// utilities.
#include "devicedtm/krg60/page_dispatch.h"

#include "devicedtm/krg60/pages/read_pages.h"
#include "devicedtm/krg60/pages/write_pages.h"

namespace krg60 {

bool RunReadPage(const PageCall& call, PageReply& reply) {
  if (call.request.m_nCode == pages::kParamValueCode) {
    krn40::pages::RunRead(pages::ParamValuePage(call.request.m_values), call.access.PAUtilities(),
                          call.request.m_values, reply);
    return true;
  }
  const pages::ReadPage* page = pages::FindReadPage(call.request.m_nCode);
  if (page == nullptr) return false;
  krn40::pages::RunRead(*page, call.access.PAUtilities(), call.request.m_values, reply);
  return true;
}

bool RunWritePage(const PageCall& call, PageReply& /*reply: no write page answers*/) {
  const krn40::pages::WritePage* page = pages::FindWritePage(call.request.m_nCode);
  if (page == nullptr) return false;
  krn40::pages::RunWrite(*page, call.access.PAUtilities(), call.request.m_values, call.tag);
  return true;
}

}  // namespace krg60
