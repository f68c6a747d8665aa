// Building documents with namespaces, writing single elements, copying between documents.
#include <gtest/gtest.h>

#include "xml/dom.h"
#include "xml/utf.h"

namespace {

// Builds and edits trees through node handles, compares the written text, and in the namespace
// tests loads that text again. The second load matters because a missing declaration can leave the
// tree in memory looking right while a reader of the text would see other namespaces. Creating
// calls return a handle to the new node, so calls chain from it. The last test covers handles that
// refer to no node.
constexpr char16_t kFdt[] = u"x-schema:FDTDataTypesSchema.xml";
constexpr char16_t kDefault[] = u"x-schema:FDTSchema.xml";

TEST(XmlBuild, NamespaceDeclarationsAreAddedOnlyWhereNotInScope) {
  xml::Document doc;
  auto root = doc.CreateRoot(u"FDT", kDefault);
  auto device = root.AppendElement(u"DtmDevice", kDefault);     // already the default: no declaration
  auto vars = device.AppendElement(u"fdt:DtmVariables", kFdt);  // declares fdt here
  auto first = vars.AppendElement(u"fdt:DtmVariable", kFdt);    // in scope: nothing added
  first.SetAttribute(u"name", u"X");
  first.SetAttribute(u"fdt:tag", u"T");
  // Inserted ahead of first, so A precedes X in the text although it was made later.
  vars.InsertElementBefore(u"fdt:DtmVariable", first, kFdt).SetAttribute(u"name", u"A");
  // No q prefix is in scope, so the declaration goes on this very element, and the "<" in its text
  // is written as a reference.
  device.AppendElement(u"q:Other", u"urn:q").AppendText(u"a<b");

  EXPECT_EQ(doc.Xml(),
            u"<FDT xmlns=\"x-schema:FDTSchema.xml\"><DtmDevice>"
            u"<fdt:DtmVariables xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
            u"<fdt:DtmVariable name=\"A\"/><fdt:DtmVariable name=\"X\" fdt:tag=\"T\"/></fdt:DtmVariables>"
            u"<q:Other xmlns:q=\"urn:q\">a&lt;b</q:Other></DtmDevice></FDT>");

  xml::Document back;
  ASSERT_TRUE(back.LoadXml(doc.Xml()));
  const auto x = back.SelectSingleNode(u"//fdt:DtmVariable[@name='X']");
  EXPECT_EQ(x.NamespaceUri(), kFdt);
  EXPECT_EQ(x.SelectSingleNode(u"@fdt:tag").NamespaceUri(), kFdt);
  EXPECT_EQ(back.SelectSingleNode(u"//DtmDevice").NamespaceUri(), kDefault);
  // Results come in document order, which puts the inserted A at the front.
  EXPECT_EQ(back.SelectNodes(u"//fdt:DtmVariable").front().GetAttribute(u"name"), u"A");
}

TEST(XmlBuild, ElementWrittenAloneCarriesTheDeclarationsItUses) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(
      u"<FDT xmlns='urn:default' xmlns:fdt='urn:fdt' xmlns:unused='urn:unused'>"
      u"<DtmDevice><fdt:DeviceType fdt:id='1'><Inner xmlns:own='urn:own'><own:x/></Inner></fdt:DeviceType>"
      u"</DtmDevice></FDT>"));
  const auto type = doc.SelectSingleNode(u"//fdt:DeviceType");
  // The fdt declaration is needed by the element's own name and the default one by Inner, so both
  // are added after the existing attributes. The unused prefix is left out, and own stays where it
  // was declared, inside the element.
  EXPECT_EQ(type.Xml(),
            u"<fdt:DeviceType fdt:id=\"1\" xmlns:fdt=\"urn:fdt\" xmlns=\"urn:default\">"
            u"<Inner xmlns:own=\"urn:own\"><own:x/></Inner></fdt:DeviceType>");

  xml::Document alone;
  // The fragment has to parse with nothing around it; without the added default declaration Inner
  // would end up in no namespace.
  ASSERT_TRUE(alone.LoadXml(type.Xml()));
  EXPECT_EQ(alone.DocumentElement().NamespaceUri(), u"urn:fdt");
  EXPECT_EQ(alone.SelectSingleNode(u"//Inner").NamespaceUri(), u"urn:default");
}

TEST(XmlBuild, CopyBetweenDocumentsKeepsTheMeaningOfPrefixes) {
  xml::Document source;
  ASSERT_TRUE(source.LoadXml(u"<a xmlns:fdt='urn:fdt'><fdt:v n='1'><w/></fdt:v></a>"));
  xml::Document target;
  ASSERT_TRUE(target.LoadXml(u"<FDT xmlns='urn:default'><Slot/></FDT>"));
  // The target declares no fdt prefix, so the copy has to bring the declaration along.
  auto copy = target.SelectSingleNode(u"//Slot").AppendCopy(source.SelectSingleNode(u"//fdt:v"));
  EXPECT_EQ(copy.NamespaceUri(), u"urn:fdt");
  // <w/> had no namespace in the source; under the target's default namespace it must keep none.
  EXPECT_EQ(copy.FirstChildElement(u"w").NamespaceUri(), u"");

  xml::Document back;
  ASSERT_TRUE(back.LoadXml(target.Xml()));
  // Searching the reloaded text shows that the declaration was really written, not just held by
  // the copied node.
  EXPECT_EQ(back.SelectSingleNode(u"//fdt:v").NamespaceUri(), u"urn:fdt");
  EXPECT_EQ(back.SelectSingleNode(u"//fdt:v/@n").Text(), u"1");
}

TEST(XmlBuild, EditingTextAttributesAndChildren) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<r b='1' a='2'><x>old<y>more</y></x><z/></r>"));
  auto root = doc.DocumentElement();
  root.SetAttribute(u"b", u"3");  // existing keeps its place
  root.SetAttribute(u"c", u"4");  // new goes last
  EXPECT_TRUE(root.RemoveAttribute(u"a"));
  EXPECT_FALSE(root.RemoveAttribute(u"a"));
  auto x = root.FirstChildElement(u"x");
  // Text joins the text of all descendants in order: "old" and then "more" from the nested y.
  EXPECT_EQ(x.Text(), u"oldmore");
  // Replaces the whole content, child elements included, so y is gone from the final text.
  x.SetText(u"new");
  EXPECT_TRUE(root.RemoveChild(root.FirstChildElement(u"z")));
  EXPECT_FALSE(root.RemoveChild(x.FirstChildElement()));        // not a child of root
  EXPECT_TRUE(doc.AsNode().AppendElement(u"second").IsNull());  // one root only
  EXPECT_EQ(doc.Xml(), u"<r b=\"3\" c=\"4\"><x>new</x></r>");
  EXPECT_EQ(root.ChildElements().size(), 1u);
}

TEST(XmlBuild, NullHandlesAnswerEmpty) {
  xml::Node null;
  EXPECT_EQ(null.Name(), u"");
  EXPECT_EQ(null.Text(), u"");
  // A missing attribute is nullopt, which keeps it apart from one whose value is empty.
  EXPECT_EQ(null.GetAttribute(u"a"), std::nullopt);
  EXPECT_TRUE(null.AppendElement(u"x").IsNull());
  EXPECT_TRUE(null.Parent().IsNull());
  EXPECT_EQ(null.Xml(), u"");
  // Writes through a null handle have no result to compare; the test passes if they simply return.
  null.SetAttribute(u"a", u"b");
  null.SetText(u"t");
}

}  // namespace
