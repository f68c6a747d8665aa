#include "devicedtm/khx70/pages/page_dispatch.h"

#include "devicedtm/khx70/pages/read_pages.h"
#include "devicedtm/khx70/pages/write_pages.h"

namespace khx70 {

namespace {
constexpr std::int32_t kParamValueCode = 35;
}  // namespace

void RunReadPage(CProfibusPAUtilities& device, const UIRequest& request, krn40::PageReply& reply) {
  if (request.m_nCode == kParamValueCode) {
    krn40::pages::RunRead(pages::ParamValuePage(request.Value(1), request.Value(2)), device, request.m_values,
                          reply);
    return;
  }
  if (const pages::ReadPage* page = pages::FindReadPage(request.m_nCode))
    krn40::pages::RunRead(*page, device, request.m_values, reply);
}

void RunWritePage(CProfibusPAUtilities& device, const UIRequest& request, const std::u16string& tag) {
  if (const pages::WritePage* page = pages::FindWritePage(request.m_nCode))
    krn40::pages::RunWrite(*page, device, request.m_values, tag);
}

}  // namespace khx70
