// The KRG60-P's page set: its read and write page families by code, and read 41 built from the
// request.
#include "devicedtm/krg60/pages/read_pages.h"
#include "devicedtm/krg60/pages/write_pages.h"

namespace krg60::pages {

const PageSet& DevicePages() {
  static const PageSet set = [] {
    PageSet built = BuildPageSet(
        {DeviceReadPages, AnalogInputReadPages, AnalogOutputReadPages, TransducerReadPages, DisplayReadPages},
        {BlockWritePages, TransducerWritePages, DisplayWritePages});
    built.parameterBytes = ParameterBytes;
    built.requestReads.emplace(
        kParamValueCode, family::pages::RequestReadPage{
                             family::pages::kParameterByNameAttributes,
                             [](const UIRequest& request) { return ParamValuePage(request.m_values); }});
    return built;
  }();
  return set;
}

}  // namespace krg60::pages
