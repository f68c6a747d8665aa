// The XPath forms the system uses, on a document with a default namespace and several prefixes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "xml/dom.h"
#include "xml/utf.h"

namespace {

// Runs XPath expressions against one document and checks the count, order, names and text of what
// they select. Names are matched as they are spelled in the document, prefix included, so no
// prefix is registered before a search. Both SelectNodes and SelectSingleNode are asked, and must
// agree on the first hit. Later tests cover namespaces, refused expressions and quoting.
const std::u16string kDoc =
    u"<FDT xmlns='x-schema:FDTSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"
    u"     xmlns:DevScanId='x-schema:DevScanIdSchema.xml'>"
    u"  <DtmDevice fdt:tag='Dev1' Attribute1='first'>"
    u"    <ViewData Attribute1='second'/>"
    u"    <fdt:DtmVariables>"
    u"      <fdt:DtmVariable name='A'><fdt:Value>1</fdt:Value></fdt:DtmVariable>"
    u"      <fdt:DtmVariable name='X'><fdt:Value>2</fdt:Value></fdt:DtmVariable>"
    u"    </fdt:DtmVariables>"
    u"  </DtmDevice>"
    u"  <DevScanId:ScanIdentifications count='2'/>"
    u"  <Ab><Bc><p:C xmlns:p='urn:p'><p:D attr='w'>no</p:D><p:D attr='v'>yes</p:D></p:C></Bc></Ab>"
    u"</FDT>";

// When count is 0, the two "first" fields are left empty and are not compared.
struct Case {
  std::u16string context;  // XPath of the context node; empty for the document
  std::u16string xpath;
  std::size_t count;
  std::u16string firstName;
  std::u16string firstText;
};

TEST(XmlXPath, EachFormFindsWhatItShould) {
  // The first row finds the attribute on DtmDevice and on ViewData, and document order makes
  // "first" the leading value. For a DtmVariable the text is that of the fdt:Value inside it, so X
  // gives "2". Rows with a context use relative paths, which start at that node.
  const Case cases[] = {
      {u"", u"//@Attribute1", 2, u"Attribute1", u"first"},
      {u"", u"//ViewData", 1, u"ViewData", u""},
      {u"", u"//FDT/DtmDevice/@fdt:tag", 1, u"fdt:tag", u"Dev1"},
      {u"", u"//fdt:DtmVariable[@name='X']", 1, u"fdt:DtmVariable", u"2"},
      {u"", u"//fdt:DtmVariable[@name='Z']", 0, u"", u""},
      {u"", u"//Ab/Bc/p:C/p:D[@attr='v']", 1, u"p:D", u"yes"},
      {u"", u"//DevScanId:ScanIdentifications", 1, u"DevScanId:ScanIdentifications", u""},
      {u"//DtmDevice", u"fdt:DtmVariables/fdt:DtmVariable", 2, u"fdt:DtmVariable", u"1"},
      {u"//DtmDevice", u"@fdt:tag", 1, u"fdt:tag", u"Dev1"},
      {u"//fdt:DtmVariables", u"fdt:DtmVariable[@name='X']/fdt:Value", 1, u"fdt:Value", u"2"},
      // Names match as written: no prefix does not find prefixed elements, and the reverse.
      {u"", u"//DtmVariable", 0, u"", u""},
      {u"", u"//fdt:DtmDevice", 0, u"", u""},
      {u"", u"//DtmDevice/@tag", 0, u"", u""},
  };
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(kDoc));
  for (const auto& c : cases) {
    SCOPED_TRACE(xml::detail::ToU8(c.xpath));
    const auto context = c.context.empty() ? doc.AsNode() : doc.SelectSingleNode(c.context);
    // Stops here if the context path itself finds nothing, since a null context would give an
    // empty result and let the rows expecting 0 pass for the wrong reason.
    ASSERT_FALSE(context.IsNull());
    const auto all = context.SelectNodes(c.xpath);
    const auto first = context.SelectSingleNode(c.xpath);
    EXPECT_EQ(all.size(), c.count);
    EXPECT_EQ(first.IsNull(), c.count == 0);
    // An empty result has no front element to compare.
    if (c.count == 0) continue;
    // Compares the nodes themselves, so an equal-looking element elsewhere would not do.
    EXPECT_TRUE(first == all.front());
    EXPECT_EQ(first.Name(), c.firstName);
    EXPECT_EQ(first.Text(), c.firstText);
  }
}

TEST(XmlXPath, SelectedNodesCarryNamesAndNamespaces) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(kDoc));
  const auto variable = doc.SelectSingleNode(u"//fdt:DtmVariable[@name='X']");
  EXPECT_EQ(variable.Prefix(), u"fdt");
  EXPECT_EQ(variable.LocalName(), u"DtmVariable");
  EXPECT_EQ(variable.NamespaceUri(), u"x-schema:FDTDataTypesSchema.xml");
  EXPECT_EQ(variable.Parent().Name(), u"fdt:DtmVariables");
  EXPECT_EQ(doc.SelectSingleNode(u"//ViewData").NamespaceUri(), u"x-schema:FDTSchema.xml");
  // The p prefix is declared on p:C, and both p:D elements below it inherit the declaration.
  EXPECT_EQ(doc.SelectSingleNode(u"//p:D").NamespaceUri(), u"urn:p");
  const auto attribute = doc.SelectSingleNode(u"//ViewData/@Attribute1");
  EXPECT_EQ(attribute.Type(), xml::NodeType::Attribute);
  // A default namespace applies to elements only, so this attribute has none although its element
  // ViewData does.
  EXPECT_EQ(attribute.NamespaceUri(), u"");
  // The parent of an attribute is the element that carries it.
  EXPECT_EQ(attribute.Parent().Name(), u"ViewData");
}

TEST(XmlXPath, MalformedExpressionThrowsAndNullContextFindsNothing) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(kDoc));
  // "1 + 1" is well-formed XPath but yields a number instead of nodes, and is refused like the
  // broken expressions.
  for (auto bad : {u"//[", u"//a[@b='c'", u"1 + 1", u""})
    EXPECT_THROW(doc.SelectNodes(bad), std::invalid_argument) << xml::detail::ToU8(bad);
  // With a valid expression, a null node or a document never loaded gives an empty answer instead
  // of an exception.
  EXPECT_TRUE(xml::Node().SelectSingleNode(u"//ViewData").IsNull());
  xml::Document empty;
  EXPECT_TRUE(empty.SelectNodes(u"//ViewData").empty());
}

TEST(XmlXPath, LiteralsWithQuotesSelectExactlyTheirValue) {
  // An XPath 1.0 literal cannot escape its own delimiter, so the value with both kinds of quote is
  // the hard one; the empty value is covered too.
  const std::u16string values[] = {u"plain", u"it's", u"say \"hi\"", u"both ' and \" here'", u"'", u""};
  xml::Document doc;
  auto root = doc.CreateRoot(u"r");
  for (const auto& v : values) root.AppendElement(u"v").SetAttribute(u"name", v);
  for (const auto& v : values) {
    SCOPED_TRACE(xml::detail::ToU8(v));
    const auto found = doc.SelectNodes(u"//v[@name=" + xml::XPathLiteral(v) + u"]");
    // The values all differ, so exactly one hit shows that the literal stood for its whole value
    // and nothing else.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().GetAttribute(u"name"), v);
  }
}

}  // namespace
