// A document survives load -> text -> load unchanged: namespaces, attribute order, line feeds and
// the characters that need escaping.
#include <gtest/gtest.h>

#include "xml/dom.h"
#include "xml/utf.h"

namespace {

// Loads a document, writes it and loads the result, expecting the second writing to equal the
// first. This source mixes quote styles, indentation, escaped characters and attributes out of
// alphabetical order, and kWritten is the one form it must settle into. The other tests cover
// characters set by code, declarations, and replacing the root.
const std::u16string kSource =
    u"<?xml version='1.0' ?>\n"
    u"<FDT xmlns=\"x-schema:FDTSchema.xml\" xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\n"
    u"  <DtmDevice fdt:tag=\"A&amp;B &lt;C&gt; &quot;q&quot; 'a'\" z='1' a='2' m='3' gsd='line1&#10;line2'>\n"
    u"    <fdt:DtmVariable name='X'>t &amp; &lt; \" '</fdt:DtmVariable>\n"
    u"    <Empty/>\n"
    u"  </DtmDevice>\n"
    u"</FDT>\n";

// Differs from the source in two ways: blanks between elements are dropped and attributes get
// double quotes. The declaration keeps its own quotes and spacing. Inside double-quoted values a
// double quote is a reference and an apostrophe is not; in text both stand bare.
const std::u16string kWritten =
    u"<?xml version='1.0' ?>"
    u"<FDT xmlns=\"x-schema:FDTSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    u"<DtmDevice fdt:tag=\"A&amp;B &lt;C&gt; &quot;q&quot; 'a'\" z=\"1\" a=\"2\" m=\"3\" "
    u"gsd=\"line1&#10;line2\">"
    u"<fdt:DtmVariable name=\"X\">t &amp; &lt; \" '</fdt:DtmVariable>"
    u"<Empty/>"
    u"</DtmDevice>"
    u"</FDT>";

TEST(XmlRoundTrip, WritesTheDocumentAsLoadedAndReadsItBackUnchanged) {
  xml::Document first;
  ASSERT_TRUE(first.LoadXml(kSource));
  EXPECT_EQ(first.Xml(), kWritten);

  xml::Document second;
  ASSERT_TRUE(second.LoadXml(first.Xml()));
  // Writing must be stable: the normalised text, once loaded, gives itself again.
  EXPECT_EQ(second.Xml(), kWritten);

  const auto device = second.SelectSingleNode(u"//DtmDevice");
  using Attrs = std::vector<std::pair<std::u16string, std::u16string>>;
  // Values are compared decoded, in document order; z, a, m would come out differently if
  // attributes were sorted.
  EXPECT_EQ(device.Attributes(), (Attrs{{u"fdt:tag", u"A&B <C> \"q\" 'a'"},
                                        {u"z", u"1"},
                                        {u"a", u"2"},
                                        {u"m", u"3"},
                                        {u"gsd", u"line1\nline2"}}));
  EXPECT_EQ(second.SelectSingleNode(u"//fdt:DtmVariable").Text(), u"t & < \" '");
  EXPECT_EQ(device.SelectSingleNode(u"@fdt:tag").NamespaceUri(), u"x-schema:FDTDataTypesSchema.xml");
  EXPECT_EQ(device.NamespaceUri(), u"x-schema:FDTSchema.xml");
}

TEST(XmlRoundTrip, ControlCharactersSetByCodeSurviveInAttributesAndText) {
  xml::Document doc;
  auto root = doc.CreateRoot(u"r");
  // A reader turns a bare line feed or tab in an attribute into a blank, so these survive only if
  // written as references.
  root.SetAttribute(u"v", u"a\nb\r\nc\td \"e\" <f> & 'g'");
  // In text a reader folds a bare CR LF into a single line feed, so the carriage return has to be
  // written as a reference.
  root.SetText(u"x\r\ny <z> & w");

  xml::Document back;
  ASSERT_TRUE(back.LoadXml(doc.Xml()));
  EXPECT_EQ(back.DocumentElement().GetAttribute(u"v"), u"a\nb\r\nc\td \"e\" <f> & 'g'");
  EXPECT_EQ(back.DocumentElement().Text(), u"x\r\ny <z> & w");
}

TEST(XmlRoundTrip, DeclarationIsWrittenOnlyWhenTheDocumentHasOne) {
  struct Case {
    std::u16string in, out;
  };
  // A declaration is repeated as it was written, with its quotes and encoding, but neither the
  // line break after it nor a leading byte order mark is kept. CDATA sections, comments and
  // processing instructions come back unchanged.
  const Case cases[] = {
      {u"<a/>", u"<a/>"},
      {u"<?xml version='1.0' ?><a/>", u"<?xml version='1.0' ?><a/>"},
      {u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a>b</a>",
       u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>b</a>"},
      {u"\uFEFF<?xml version='1.0'?><a/>", u"<?xml version='1.0'?><a/>"},
      {u"<a><![CDATA[x<y]]></a>", u"<a><![CDATA[x<y]]></a>"},
      {u"<a><!-- note --><?pi data?></a>", u"<a><!-- note --><?pi data?></a>"},
  };
  for (const auto& c : cases) {
    xml::Document doc;
    ASSERT_TRUE(doc.LoadXml(c.in)) << xml::detail::ToU8(c.in);
    EXPECT_EQ(doc.Xml(), c.out) << xml::detail::ToU8(c.in);
  }
}

TEST(XmlRoundTrip, TemplateDeclarationIsKeptWhenANewRootIsMade) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<?xml version='1.0' ?><Old><x/></Old>"));
  // CreateRoot replaces the old root with everything below it, while the declaration in front of
  // it stays.
  doc.CreateRoot(u"FDT").AppendElement(u"Child");
  EXPECT_EQ(doc.Xml(), u"<?xml version='1.0' ?><FDT><Child/></FDT>");
}

}  // namespace
