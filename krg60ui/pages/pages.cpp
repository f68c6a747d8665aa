// The page side as the control sees it: building, the answer catalogue and the write dispatch.
// The analog output, observe, display and offline transducer pages have their frames and tabs but
// no fields yet: their answers reach no renderer and their tabs write nothing.
#include "krg60ui/pages/pages.h"

#include "com/text.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {

void BuildPages(UserCntrl& control) {
  BuildIdentification(control);
  BuildAnalogInputs(control);
  BuildTransducers(control);
  BuildFactory(control);
}

bool Render(UserCntrl& control, long code, const std::u16string& reply) {
  const bool served = code == 100 || (code >= 300 && code <= 700 && code % 100 == 0) ||
                      (code >= 1500 && code <= 2400 && code % 100 == 0) || code == 4400;
  if (!served) return false;
  try {
    const Reply document(reply);
    if (code == 100)
      ShowIdentification(control, document);
    else if (code <= 700)
      ShowAI(control, static_cast<int>(code / 100 - 3), document);
    else if (code <= 2400)
      ShowTrdConfig(control, static_cast<int>(code / 100 - 14), document);
    else
      ShowFactory(control, document);
  } catch (...) {
    // The renderer ends here; the fields filled so far keep their new values.
  }
  return true;
}

void PrepareAO(UserCntrl&, int) {}
void FillMonitLists(UserCntrl&, int) {}
void FillLCDSwitchList(UserCntrl&) {}
void FillLCDBargraphList(UserCntrl&) {}
void FillOffLineLists(UserCntrl&) {}
void FillOffLineSensorLists(UserCntrl&) {}

std::optional<WriteRequest> EncodeWrite(UserCntrl& control) {
  if (control.pageName == u"Identification") return EncodeIdentification(control);
  if (const int block = AnalogInputNumber(control.pageName)) {
    control.blockInstance = com::FormatDecimal(block);
    return EncodeAI(control, block);
  }
  if (control.pageName == u"Transducer") return EncodeTransducer(control);
  if (control.pageName == u"Factory") return EncodeFactory(control);
  return std::nullopt;
}

Attributes EncodeOffLine(UserCntrl&) {
  throw RefusedValue{u"offline transducer page"};
}

}  // namespace krg60ui::pages
