// The control's request: "code\ndocument". The parser alone, then KRN40DTM's two entry points with
// no communication set: a refused request must leave the data set as it was, and an offline save
// (write 92) that is taken must store exactly the values the parser read ("None" keeping the value),
// each hex of its parameter's length; one with an unusable value is refused with E_INVALIDARG, and so
// is a page request the DTM's pages cannot run as asked (a block that names no slot, extra values).
#include "com/errors.h"
#include "com/text.h"
#include "devicedtm/family/page_set.h"
#include "devicedtm/family/ui_request_parser.h"
#include "devicedtm/krn40/data_set.h"
#include "dtmbase/services.h"
#include "fuzz/targets/fuzz_targets.h"
#include "robustness/support/krn40_device.h"

namespace krn::fuzz {

void UiRequest(Input input) {
  std::u16string code, request;
  SplitAtLineFeed(Text(input), code, request);

  bool parsed = false;
  UIRequest values;
  try {
    values = ParseUIRequest(code, request, krn40::kRequestValues);
    parsed = true;
    if (values.m_values.size() != krn40::kRequestValues) Broken("parsed request with a wrong value count");
  } catch (const ComError&) {
  }

  robustness::Krn40Instance instance;
  IUIServices& services = instance.Dtm();
  const auto before = instance.Values();
  std::u16string reply;
  const HRESULT written = services.RequestWrite(code, request, &reply);
  const bool offlineSave = parsed && values.m_nCode == 92;
  const auto pageRefuses = [&](bool write) {
    return parsed && family::pages::RequestProblem(instance.Core().Pages(), values, write).has_value();
  };
  const bool writeRefused = !offlineSave && pageRefuses(true);
  const bool refusedValues = (offlineSave || writeRefused) && written == E_INVALIDARG;
  if (SUCCEEDED(written) != (parsed && !writeRefused) && !refusedValues)
    Broken("the write entry and the parser disagree");
  auto after = instance.Values();
  if (offlineSave && SUCCEEDED(written)) {
    const auto& table = krn40::DataSetTable();
    for (std::size_t k = 1; k <= krn40::kOfflineSaveValues; ++k) {
      const std::u16string& offered = values.Value(k);
      if (after[k] != (offered == u"None" ? before[k] : offered))
        Broken("the offline save stored another value");
      if (after[k] != before[k] && (!com::IsWellFormedHex(after[k]) || after[k].size() != 2 * table[k].bytes))
        Broken("the offline save stored an unusable value");
    }
  } else if (after != before) {
    Broken("a refused request or a page write without communication changed the data set");
  }
  const auto beforeRead = instance.Values();
  const bool readRefused = parsed && values.m_nCode != 91 && pageRefuses(false);
  if (SUCCEEDED(services.RequestRead(code, request, &reply)) != (parsed && !readRefused))
    Broken("the read entry and the parser disagree");
  if (instance.Values() != beforeRead) Broken("a read request changed the data set");
}

}  // namespace krn::fuzz
