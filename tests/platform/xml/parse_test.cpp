// Loading: what is refused, where the error is reported, and what a refused load leaves behind.
#include <gtest/gtest.h>

#include "com/errors.h"
#include "xml/dom.h"
#include "xml/utf.h"

namespace {

using xml::detail::ToU8;

// Loads text that must be refused or normalised and checks what LoadXml leaves behind. A refusal
// returns false, fills ParseError with an offset, and empties the document even if it held
// something before. The tables pair each input with the offset expected for it, and each case gets
// a new document and error so that nothing carries over. The last test makes creating a document
// fail.
struct Refused {
  std::u16string text;
  std::size_t offset;  // in UTF-16 units
};

TEST(XmlParse, DocumentTypeDefinitionsAndMalformedStructureAreRefusedWithTheirPosition) {
  // The offset marks where the offending construct starts: 21 is the length of the XML declaration
  // before the DOCTYPE, and a repeated attribute is reported at its element's start, 3. Text of
  // blanks alone fails at its end.
  const Refused cases[] = {
      {u"<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", 0},
      {u"<?xml version='1.0'?><!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>", 21},
      {u"<!DOCTYPE a [<!ENTITY x SYSTEM \"http://example.invalid/x\">]><a>&x;</a>", 0},
      {u"<!DOCTYPE l [<!ENTITY a \"aa\"><!ENTITY b \"&a;&a;&a;&a;\">]><l>&b;</l>", 0},
      {u"<a/><b/>", 4},
      {u"<a/>text", 4},
      {u"text<a/>", 0},
      {u"<a/><?xml version='1.0'?>", 4},
      {u"<r><a x='1' x='2'/></r>", 3},
      {u"", 0},
      {u"   ", 3},
  };
  for (const auto& c : cases) {
    xml::Document doc;
    xml::ParseError error;
    EXPECT_FALSE(doc.LoadXml(c.text, &error)) << ToU8(c.text);
    EXPECT_EQ(error.offset, c.offset) << ToU8(c.text);
    EXPECT_FALSE(error.description.empty());
    EXPECT_TRUE(doc.IsEmpty());
  }
}

TEST(XmlParse, ErrorPositionCountsUtf16UnitsNotBytes) {
  // Each pair has the same UTF-16 length before the fault; only the UTF-8 byte lengths differ.
  const std::pair<std::u16string, std::u16string> pairs[] = {
      {u"<a>x<b></a>", u"<a>\u20AC<b></a>"},
      {u"<a>xx<b></a>", u"<a>\U0001F600<b></a>"},
      {u"<a t='xxx'><b x=1/></a>", u"<a t='\u00E9\u20AC\u00FC'><b x=1/></a>"},
  };
  // The euro sign takes three UTF-8 bytes but one UTF-16 unit, and U+1F600 four bytes but two
  // units, which is why its partner is "xx".
  for (const auto& [ascii, wide] : pairs) {
    xml::Document doc;
    xml::ParseError a, w;
    ASSERT_FALSE(doc.LoadXml(ascii, &a));
    ASSERT_FALSE(doc.LoadXml(wide, &w));
    EXPECT_EQ(a.offset, w.offset) << ToU8(wide);
    // Equality alone would also hold if both offsets were left at 0, so the position is bounded as
    // well.
    EXPECT_GT(a.offset, 3u);
    EXPECT_LE(a.offset, ascii.size());
  }
}

TEST(XmlParse, UnusableCharactersAndDeepNestingAreRefused) {
  // "<a>ok" is five units long, hence offset 5. The NUL case passes its length, 13, because a
  // string built from the bare literal would stop at the NUL.
  const Refused cases[] = {
      {u"<a>ok" + std::u16string(1, char16_t(0xD800)) + u"</a>", 5},  // unpaired surrogate
      {u"<a>ok" + std::u16string(1, char16_t(0xDC00)) + u"</a>", 5},
      {std::u16string(u"<a/>\0<b/><c/>", 13), 4},  // NUL would silently end the reading
      {std::u16string(2000, u'<'), 1},             // malformed, reported by the engine
  };
  for (const auto& c : cases) {
    xml::Document doc;
    xml::ParseError error;
    EXPECT_FALSE(doc.LoadXml(c.text, &error));
    EXPECT_EQ(error.offset, c.offset);
  }
  // The tags balance, so the depth of 600 is the only reason to refuse this text.
  std::u16string deep;
  for (int i = 0; i < 600; ++i) deep += u"<a>";
  for (int i = 0; i < 600; ++i) deep += u"</a>";
  xml::Document doc;
  xml::ParseError error;
  EXPECT_FALSE(doc.LoadXml(deep, &error));
  EXPECT_TRUE(doc.IsEmpty());
}

TEST(XmlParse, UndeclaredEntityReferenceStaysInertText) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<a>&e;&amp;&#65;</a>"));
  // Only &e; stays as written; the predefined &amp; and the numeric &#65; are resolved to "&" and
  // "A".
  EXPECT_EQ(doc.DocumentElement().Text(), u"&e;&A");
}

TEST(XmlParse, LiteralLineBreaksInAttributesBecomeBlanksWhileReferencesKeepThem) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<a x='1\n2&#10;3\r\n4\t5&#13;&#9;6'/>"));
  // The bare line feed, the CR LF pair and the bare tab each turn into one blank, while &#10;,
  // &#13; and &#9; come through as the characters themselves.
  EXPECT_EQ(doc.DocumentElement().GetAttribute(u"x"), u"1 2\n3 4 5\r\t6");
  EXPECT_EQ(doc.DocumentElement().GetAttribute(u"missing"), std::nullopt);
}

TEST(XmlParse, FailedLoadEmptiesAPreviouslyLoadedDocument) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<?xml version='1.0'?><a><b/></a>"));
  // Held across the failing load but not read afterwards, since its document has been emptied.
  const auto kept = doc.DocumentElement();
  EXPECT_FALSE(doc.LoadXml(u"<a><b></a>"));
  EXPECT_TRUE(doc.IsEmpty());
  EXPECT_TRUE(doc.DocumentElement().IsNull());
  EXPECT_TRUE(doc.SelectSingleNode(u"//b").IsNull());
  EXPECT_EQ(doc.Xml(), u"");
  (void)kept;
}

TEST(XmlParse, CreationFailureSwitchThrowsEPointer) {
  xml::Document::FailCreationForTests(true);
  try {
    xml::Document doc;
    ADD_FAILURE() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr, E_POINTER);
  }
  // The switch is static and outlasts the document that failed, so it must be turned off before
  // any other document is created.
  xml::Document::FailCreationForTests(false);
  EXPECT_NO_THROW(xml::Document());
}

}  // namespace
