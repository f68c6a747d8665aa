// The KRG60-P's page set: its read and write page families by code, and read 41 built from the
// request.
#include "devicedtm/krg60/dtm_core_impl.h"
#include "devicedtm/krg60/pages/read_pages.h"
#include "devicedtm/krg60/pages/write_pages.h"

namespace krg60 {

const krn40::pages::PageSet& CDTMCoreImpl::Pages() const {
  static const krn40::pages::PageSet set = [] {
    krn40::pages::PageSet built = krn40::pages::BuildPageSet(
        {pages::DeviceReadPages, pages::AnalogInputReadPages, pages::AnalogOutputReadPages,
         pages::TransducerReadPages, pages::DisplayReadPages},
        {pages::BlockWritePages, pages::TransducerWritePages, pages::DisplayWritePages});
    built.requestReads.emplace(pages::kParamValueCode, [](const UIRequest& request) {
      return pages::ParamValuePage(request.m_values);
    });
    return built;
  }();
  return set;
}

}  // namespace krg60
