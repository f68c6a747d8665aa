// The KRN40-P's page set: its read and write page families by code.
#include "devicedtm/krn40/pages/read_pages.h"
#include "devicedtm/krn40/pages/write_pages.h"

namespace krn40::pages {

const PageSet& DevicePages() {
  static const PageSet set = [] {
    PageSet built = BuildPageSet({IdentificationPages, AnalogInputPages, AnalogOutputPages, DiscretePages,
                                  InputChannelPages, DisplayPages, LogicPages, LogicStatePages},
                                 {AnalogInputWritePages, AnalogOutputWritePages, Slot30WritePages,
                                  DiscreteWritePages, DisplayWritePages, LogicTableWritePages});
    built.parameterBytes = ParameterBytes;
    return built;
  }();
  return set;
}

}  // namespace krn40::pages
