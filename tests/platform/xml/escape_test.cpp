// Attribute values written by hand into XML text: whatever the value holds, a reader gets it back.
#include <gtest/gtest.h>

#include "xml/dom.h"

namespace {

const std::u16string kAwkward = u"a&b<c>d'e\"f\ng\rh\ti &amp; plain";

TEST(EscapeAttribute, WritesReferencesForMarkupQuotesAndLineBreaks) {
  EXPECT_EQ(xml::EscapeAttribute(u"a&b<c>d'e\"f\ng\rh\ti"),
            u"a&amp;b&lt;c&gt;d&apos;e&quot;f&#10;g&#13;h&#9;i");
  EXPECT_EQ(xml::EscapeAttribute(u"plain text"), u"plain text");
  EXPECT_EQ(xml::EscapeAttribute(u""), u"");
}

TEST(EscapeAttribute, AReaderGetsTheValueBackBetweenEitherQuote) {
  for (const char16_t* quote : {u"'", u"\""}) {
    xml::Document document;
    ASSERT_TRUE(
        document.LoadXml(u"<R v=" + std::u16string(quote) + xml::EscapeAttribute(kAwkward) + quote + u"/>"));
    EXPECT_EQ(document.SelectSingleNode(u"/R/@v").Text(), kAwkward);
  }
}

}  // namespace
