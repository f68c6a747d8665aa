/*
 * Exercises ParseUIRequest, which turns a code text, a request document and the number of values
 * wanted into a UIRequest. The tests look at the values and their order, the highest attribute
 * that gives a value, the code as a number and the request's id, and at the error for documents
 * that cannot supply the values. RequestWith builds the regular documents; irregular ones are
 * written out in the tests.
 */
#include "devicedtm/family/ui_request_parser.h"

#include <gtest/gtest.h>

#include "com/errors.h"
#include "com/text.h"

namespace {

// RequestWith(3) gives Attribute1='v1' Attribute2='v2' Attribute3='v3' on one ControlData; the
// second argument replaces the text of Attribute1 only.
std::u16string RequestWith(int count, const std::u16string& first = u"v1") {
  std::u16string attributes;
  for (int k = 1; k <= count; ++k)
    attributes += u" Attribute" + com::FormatDecimal(k) + u"='" +
                  (k == 1 ? first : u"v" + com::FormatDecimal(k)) + u"'";
  return u"<ViewData><ControlData" + attributes + u"/></ViewData>";
}

TEST(UIRequestParser, TakesTheValuesInOrderFromAnywhere) {
  // One attribute more than the 20 asked for: the 21st must stay out of the values, so the last is
  // v20. "None" is kept as plain text.
  const UIRequest request = ParseUIRequest(u"12", RequestWith(21, u"None"), 20);
  EXPECT_EQ(request.m_strCode, u"12");
  EXPECT_EQ(request.m_nCode, 12);
  ASSERT_EQ(request.m_values.size(), 20u);
  EXPECT_EQ(request.m_values.front(), u"None");
  EXPECT_EQ(request.m_values.back(), u"v20");
  // Attributes on different elements and in any order; the first of a name counts.
  std::u16string scattered = u"<A Attribute2='b'><B Attribute1='a' Attribute2='x'/><C Attribute3='c'/></A>";
  // Attribute2 occurs twice; the 'b' on A comes first in the document, so the 'x' on B is ignored.
  const UIRequest spread = ParseUIRequest(u"1", scattered, 3);
  EXPECT_EQ(spread.m_values, (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

// The last AttributeN giving a value is noted also beyond the values read; "None" gives none, the
// first attribute of a name counts, and only names as the values are named count.
TEST(UIRequestParser, NotesTheLastAttributeThatGivesAValue) {
  EXPECT_EQ(ParseUIRequest(u"92", RequestWith(21), 20).m_nLastGiven, 21u);
  EXPECT_EQ(ParseUIRequest(u"92", RequestWith(3), 20 - 17).m_nLastGiven, 3u);
  const std::u16string none = u"<A Attribute1='a' Attribute2='None' Attribute3='None'/>";
  EXPECT_EQ(ParseUIRequest(u"92", none, 1).m_nLastGiven, 1u);
  // The first Attribute4 says "None", and the later 'd' cannot override it, so the answer stays 1.
  const std::u16string shadowed = u"<A Attribute1='a'><B Attribute4='None'/><C Attribute4='d'/></A>";
  EXPECT_EQ(ParseUIRequest(u"92", shadowed, 1).m_nLastGiven, 1u);
  const std::u16string odd =
      u"<A Attribute1='a' Attribute05='x' Attribute='x' Attribute-6='x' Attribute99999999999='x'/>";
  EXPECT_EQ(ParseUIRequest(u"92", odd, 1).m_nLastGiven, 1u);
  // Numbering starts at 1, so 0 is free to mean that no attribute gives a value.
  EXPECT_EQ(ParseUIRequest(u"92", u"<A Attribute1='None'/>", 1).m_nLastGiven, 0u);
}

TEST(UIRequestParser, AMissingAttributeOrNonXmlIsRefusedWithEPointer) {
  // With 20 values wanted, 19 attributes are one too few; the other two texts give no document to
  // search.
  for (const std::u16string& text : {RequestWith(19), std::u16string(u"not xml"), std::u16string()}) {
    try {
      ParseUIRequest(u"1", text, 20);
      ADD_FAILURE() << "accepted";
    } catch (const ComError& e) {
      EXPECT_EQ(e.hr, E_POINTER);
    }
  }
}

struct CodeCase {
  std::u16string text;
  std::int32_t code;
};

class CodeText : public testing::TestWithParam<CodeCase> {};

TEST_P(CodeText, IsReadFromTheWideTextLikeAtoi) {
  EXPECT_EQ(ParseUIRequest(GetParam().text, RequestWith(1), 1).m_nCode, GetParam().code);
}

// Leading blanks are skipped and reading ends at the first character that is no digit, so " 12ab"
// gives 12. Numbers beyond 32 bits stop at the nearest limit instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Codes, CodeText,
                         testing::Values(CodeCase{u" 12ab", 12}, CodeCase{u"ab", 0}, CodeCase{u"", 0},
                                         CodeCase{u"+7", 7}, CodeCase{u"-5", -5},
                                         CodeCase{u"99999999999", 2147483647},
                                         CodeCase{u"-99999999999", -2147483647 - 1},
                                         CodeCase{u"\u0661\u0662", 0}));  // no locale digits

// The name a control gives its request is the requestId of the document's ViewData, and only that.
TEST(UIRequestParser, KeepsTheNameTheRequestsViewDataGives) {
  EXPECT_EQ(ParseUIRequest(u"3", u"<ViewData requestId='17'><ControlData Attribute1='4'/></ViewData>", 1)
                .m_strRequestId,
            u"17");
  // A missing requestId leaves the name empty and raises nothing, unlike a missing value
  // attribute.
  EXPECT_EQ(ParseUIRequest(u"3", RequestWith(1), 1).m_strRequestId, u"");
  EXPECT_EQ(ParseUIRequest(u"3", u"<ViewData><ControlData requestId='17' Attribute1='4'/></ViewData>", 1)
                .m_strRequestId,
            u"");
}

}  // namespace
