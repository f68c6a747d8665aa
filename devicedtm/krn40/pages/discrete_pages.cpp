// Discrete input and output pages: DO n in slot 5 + n, DI n in slot 13 + n, and the overview of
// every channel's process value.
#include "com/text.h"
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {
namespace {

std::u16string Numbered(std::u16string_view prefix, int n, std::u16string_view suffix) {
  return std::u16string(prefix) + com::FormatDecimal(n) + std::u16string(suffix);
}

// DI 1-16 OUT, DO 1-8 OUT, AI 1-3 OUT, AO 1-2 set-point: the discrete tags carry an underscore, the
// analog ones none.
ReadPage DiscreteOverview() {
  std::vector<TaggedRead> rows;
  for (int n = 1; n <= 16; ++n) rows.push_back({13 + n, 26, Numbered(u"DI", n, u"_OUT")});
  for (int n = 1; n <= 8; ++n) rows.push_back({5 + n, 26, Numbered(u"DO", n, u"_OUT")});
  for (int n = 1; n <= 3; ++n) rows.push_back({n, 26, Numbered(u"AI", n, u"Output")});
  for (int n = 1; n <= 2; ++n) rows.push_back({3 + n, 25, Numbered(u"AO", n, u"SP")});
  return InReadOrder(18, "ReadDiscreteOverview", {}, std::move(rows));
}

}  // namespace

std::vector<ReadPage> DiscretePages() {
  return {
      InReadOrder(15, "ReadDIChannel", kDISelector,
                  {{S, 21, u"Target"},
                   {S, 22, u"Actual"},
                   {S, 31, u"Invert"},
                   {S, 36, u"FailSafeType"},
                   {S, 37, u"FailSafeValue"},
                   {S, 26, u"Out"}}),
      InReadOrder(16, "ReadDOFailSafe", kDOSelector,
                  {{S, 21, u"Target"},
                   {S, 22, u"Actual"},
                   {S, 34, u"Invert"},
                   {S, 35, u"FailSafeTime"},
                   {S, 36, u"FailSafeType"},
                   {S, 37, u"FailSafeValue"}}),
      InReadOrder(17, "ReadDOModeBlock", kDOSelector,
                  {{S, 21, u"Target"},
                   {S, 22, u"Actual"},
                   {S, 26, u"Out"},
                   {S, 25, u"SP"},
                   {S, 30, u"RCasIn"},
                   {S, 38, u"RCasOut"}}),
      DiscreteOverview(),
  };
}

}  // namespace krn40::pages
