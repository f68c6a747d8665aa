// The UTF-8 members give exactly what the UTF-16 ones give through a conversion: the same document or
// refusal (with its position in UTF-16 units), the same text, the same written bytes.
#include <gtest/gtest.h>

#include "xml/dom.h"
#include "xml/utf.h"

namespace {

using xml::detail::FromU8;
using xml::detail::ToU8;

struct Utf8Case {
  const char* name;
  std::string text;
};

// Documents and refusals: plain ASCII, other characters (two, three and four bytes), ill-formed bytes,
// an encoded surrogate, a NUL, a character reference to a surrogate, malformed XML after a non-ASCII
// character, a base64-like run longer than one word.
const Utf8Case kDocuments[] = {
    {"ascii", "<?xml version='1.0' ?><a x='1'>text &amp; more</a>"},
    {"other characters", "<a t='\xC3\xA9\xE2\x82\xAC'>\xF0\x9F\x98\x80 \xC3\xBC</a>"},
    {"ill-formed byte", "<a t='\xFF'>x\xC3</a>"},
    {"cut sequence at the end", "<a>x</a>\xE2\x82"},
    {"encoded surrogate", "<a>\xED\xA0\x80</a>"},
    {"NUL after other characters", std::string("<a>\xC3\xA9", 5) + std::string(1, '\0') + "</a>"},
    {"reference to a surrogate", "<a t='&#xD800;'>&#xDC00;</a>"},
    {"malformed after other characters", "<a>\xE2\x82\xAC</b>"},
    {"long run", "<a>" + std::string(1000, 'Q') + "\n" + std::string(77, '+') + "</a>"},
};

TEST(XmlUtf8, LoadingUtf8IsLoadingItsUtf16Conversion) {
  for (const Utf8Case& c : kDocuments) {
    SCOPED_TRACE(c.name);
    xml::Document fromUtf16, fromUtf8;
    xml::ParseError error16, error8;
    const bool loaded = fromUtf16.LoadXml(FromU8(c.text), &error16);
    EXPECT_EQ(fromUtf8.LoadXmlUtf8(c.text, &error8), loaded);
    EXPECT_EQ(error8.description, error16.description);
    EXPECT_EQ(error8.offset, error16.offset);
    EXPECT_EQ(fromUtf8.Xml(), fromUtf16.Xml());
    EXPECT_EQ(fromUtf8.XmlUtf8(), ToU8(fromUtf16.Xml()));
    const xml::Node root = fromUtf8.DocumentElement();
    EXPECT_EQ(root.TextUtf8(), ToU8(root.Text()));
    if (const xml::Node attribute = fromUtf8.SelectSingleNode(u"//@t")) {
      EXPECT_EQ(attribute.TextUtf8(), ToU8(attribute.Text()));
    }
  }
}

TEST(XmlUtf8, AppendedUtf8TextIsAppendedUtf16Text) {
  const Utf8Case texts[] = {
      {"empty", ""},
      {"ascii with markup characters", "a < b & c\r\n"},
      {"other characters", "\xC3\xA9\xF0\x9F\x98\x80"},
      {"ill-formed", "x\xFFy\xED\xA0\x80"},
      {"ends at a NUL", std::string("ab\0cd", 5)},
  };
  for (const Utf8Case& c : texts) {
    SCOPED_TRACE(c.name);
    xml::Document viaUtf16, viaUtf8;
    viaUtf16.CreateRoot(u"r").AppendText(FromU8(c.text));
    viaUtf8.CreateRoot(u"r").AppendTextUtf8(c.text);
    EXPECT_EQ(viaUtf8.XmlUtf8(), ToU8(viaUtf16.Xml()));
    EXPECT_EQ(viaUtf8.DocumentElement().TextUtf8(), ToU8(viaUtf16.DocumentElement().Text()));
  }
}

}  // namespace
