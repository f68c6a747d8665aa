// The KHX70-PP's page set: its read and write pages by code, and read 35 built from the request.
#include "devicedtm/khx70/pages/read_pages.h"
#include "devicedtm/khx70/pages/write_pages.h"

namespace khx70::pages {
namespace {

constexpr std::int32_t kParamValueCode = 35;

}  // namespace

const PageSet& DevicePages() {
  static const PageSet set = [] {
    PageSet built = family::pages::BuildPageSet({ReadPages}, {WritePages});
    built.parameterBytes = ParameterBytes;
    // Read 35 chooses its one parameter by the request's block name and parameter name.
    built.requestReads.emplace(kParamValueCode,
                               family::pages::RequestReadPage{
                                   family::pages::kParameterByNameAttributes, [](const UIRequest& request) {
                                     return ParamValuePage(request.Value(1), request.Value(2));
                                   }});
    return built;
  }();
  return set;
}

}  // namespace khx70::pages
