// The control's request: "code\ndocument". The parser alone, then KRN40DTM's two entry points with
// no communication set: a refused request must leave the data set as it was, and an offline save
// (write 92) must store exactly the values the parser read.
#include "com/errors.h"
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
  if (SUCCEEDED(written) != parsed) Broken("the write entry and the parser disagree");
  auto after = instance.Values();
  if (!parsed && after != before) Broken("a refused write request changed the data set");
  if (parsed && values.m_nCode == 92) {
    for (std::size_t k = 1; k <= krn40::kOfflineSaveValues; ++k)
      if (after[k] != values.Value(k)) Broken("the offline save stored another value");
  } else if (after != before) {
    Broken("a page write without communication changed the data set");
  }
  const auto beforeRead = instance.Values();
  if (SUCCEEDED(services.RequestRead(code, request, &reply)) != parsed)
    Broken("the read entry and the parser disagree");
  if (instance.Values() != beforeRead) Broken("a read request changed the data set");
}

}  // namespace krn::fuzz
