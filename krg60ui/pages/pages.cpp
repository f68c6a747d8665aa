// The page side as the control sees it: building, the answer catalogue and the write dispatch.
#include "krg60ui/pages/pages.h"

#include <functional>

#include "com/text.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

// Connects the control with the page groups in both directions. An incoming answer code is looked
// up in a table of code ranges, and the matching row's renderer runs through RenderAnswer on the
// parsed reply. An outgoing write goes the other way: the control's current page name picks the
// encoder, which gives the request or nullopt. BuildPages creates the fields that both paths look
// up.
struct AnswerRow {
  long first, last;                                           // answer codes in steps of 100
  std::function<void(UserCntrl&, int, const Reply&)> render;  // with the code's position in the row
  // Lets several rows share one renderer under distinct numbers: answer 4500 is position 0 plus 4,
  // so ShowDisplay gets 4, while 3900 gives it 10.
  int base = 0;                                               // added to that position
};

// The catalogue of answers that reach a renderer.
const std::vector<AnswerRow>& Answers() {
  static const std::vector<AnswerRow> rows = {
      {100, 100, [](UserCntrl& c, int, const Reply& r) { ShowIdentification(c, r); }},
      {300, 700, ShowAI},
      {800, 1400, ShowAO},
      {1500, 2400, ShowTrdConfig, 1},
      {2500, 3400, ShowTrdView, 1},
      {3500, 3800, ShowDisplay},
      {3900, 4000, ShowDisplay, 10},
      {4200, 4300, ShowTrdView, 11},
      {4400, 4400, [](UserCntrl& c, int, const Reply& r) { ShowFactory(c, r); }},
      {4500, 5000, ShowDisplay, 4},
      {9100, 9100, [](UserCntrl& c, int, const Reply& r) { ShowOffLineTrd(c, r); }},
  };
  return rows;
}

}  // namespace

void BuildPages(UserCntrl& control) {
  BuildIdentification(control);
  BuildAnalogInputs(control);
  BuildAnalogOutputs(control);
  BuildTransducers(control);
  BuildObserve(control);
  BuildDisplay(control);
  BuildFactory(control);
  BuildOffLineTransducers(control);
}

bool Render(UserCntrl& control, long code, const std::u16string& reply) {
  // Without this test the division below would round an odd code down to its neighbour: 1550 would
  // be rendered as 1500.
  if (code % 100 != 0) return false;
  for (const AnswerRow& row : Answers()) {
    if (code < row.first || code > row.last) continue;
    // The reply is parsed inside the callback, so a document that does not load ends within
    // RenderAnswer like any other stopped renderer.
    RenderAnswer(control, code, [&] {
      row.render(control, static_cast<int>((code - row.first) / 100) + row.base, Reply(reply));
    });
    // True says that a row serves the code, even if its renderer stopped early.
    return true;
  }
  return false;
}

std::optional<WriteRequest> EncodeWrite(UserCntrl& control) {
  if (control.pageName == u"Identification") return EncodeIdentification(control);
  if (const int block = AnalogInputNumber(control.pageName)) {
    control.blockInstance = com::FormatDecimal(block);
    return EncodeAI(control, block);
  }
  if (const int output = AnalogOutputNumber(control.pageName)) {
    // Analog outputs are numbered after the inputs: output 1 addresses block instance 11. The
    // instance is set before the encoder runs, so it stays changed even when a field is refused.
    control.blockInstance = com::FormatDecimal(10 + output);
    return EncodeAO(control, output);
  }
  if (control.pageName == u"Transducer") return EncodeTransducer(control);
  if (control.pageName == u"Factory") return EncodeFactory(control);
  if (control.pageName == u"LCD") return EncodeDisplay(control);
  return std::nullopt;
}

}  // namespace krg60ui::pages
