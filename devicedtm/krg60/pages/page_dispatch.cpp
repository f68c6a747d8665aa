// The code-to-page step of the KRG60 page commands: the command number finds its page row (read 41
// builds its one-parameter page from the request) and the shared engine runs it on the side's
// utilities.
#include "devicedtm/krg60/dtm_core_impl.h"
#include "devicedtm/krg60/pages/read_pages.h"
#include "devicedtm/krg60/pages/write_pages.h"

namespace krg60 {

bool CDTMCoreImpl::RunReadPage(krn40::BlockAccess& access, const UIRequest& request,
                               krn40::PageReply& reply) {
  if (request.m_nCode == pages::kParamValueCode) {
    krn40::pages::RunRead(pages::ParamValuePage(request.m_values), access.PAUtilities(), request.m_values,
                          reply);
    return true;
  }
  const pages::ReadPage* page = pages::FindReadPage(request.m_nCode);
  if (page == nullptr) return false;
  krn40::pages::RunRead(*page, access.PAUtilities(), request.m_values, reply);
  return true;
}

bool CDTMCoreImpl::RunWritePage(krn40::BlockAccess& access, const UIRequest& request,
                                const std::u16string& tag) {
  const krn40::pages::WritePage* page = pages::FindWritePage(request.m_nCode);
  if (page == nullptr) return false;
  krn40::pages::RunWrite(*page, access.PAUtilities(), request.m_values, tag);
  return true;
}

}  // namespace krg60
