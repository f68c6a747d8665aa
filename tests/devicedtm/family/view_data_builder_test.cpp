/*
 * Checks the XML text CViewDataBuilder produces from its AddControlData calls. ParseElements reads
 * that text back into attribute lists, one for each ControlData, so the tests compare parsed
 * content and order rather than raw text.
 */
#include "devicedtm/family/view_data_builder.h"

#include <gtest/gtest.h>

#include "com/errors.h"

namespace {

using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;

std::vector<Attributes> ParseElements(const std::u16string& text) {
  xml::Document document;
  EXPECT_TRUE(document.LoadXml(text));
  EXPECT_EQ(document.DocumentElement().Name(), u"ViewData");
  std::vector<Attributes> elements;
  for (const xml::Node& child : document.DocumentElement().ChildElements()) {
    EXPECT_EQ(child.Name(), u"ControlData");
    elements.push_back(child.Attributes());
  }
  return elements;
}

TEST(ViewDataBuilder, EmptyBuilderGivesAnEmptyViewDataWithoutDeclaration) {
  CViewDataBuilder builder;
  const std::u16string text = builder.GetXML();
  EXPECT_EQ(text.find(u"<?xml"), std::u16string::npos);
  EXPECT_TRUE(ParseElements(text).empty());
  // Asking for the text a second time must give the same result, so GetXML may not use up the
  // content.
  EXPECT_EQ(builder.GetXML(), text);
}

TEST(ViewDataBuilder, WritesAttributesInOrderWithUnitOnlyWhenPresent) {
  CViewDataBuilder builder;
  builder.AddControlData(u"TargetDI1", u"08", u"", true, false);
  builder.AddControlData(u"AIOutput", u"", u"mbar", false, true);
  // Repeats a tag and carries the five characters XML reserves; parsing must return them
  // unchanged.
  builder.AddControlData(u"TargetDI1", u"a&b<c\"d'e", u"", true, false);
  const auto elements = ParseElements(builder.GetXML());
  ASSERT_EQ(elements.size(), 3u);  // equal tags are not merged
  EXPECT_EQ(elements[0],
            (Attributes{{u"tag", u"TargetDI1"}, {u"value", u"08"}, {u"enabled", u"1"}, {u"modified", u"0"}}));
  EXPECT_EQ(elements[1], (Attributes{{u"tag", u"AIOutput"},
                                     {u"value", u""},
                                     {u"unit", u"mbar"},
                                     {u"enabled", u"0"},
                                     {u"modified", u"1"}}));
  // Position 1 is the value, straight after the tag.
  EXPECT_EQ(elements[2][1].second, u"a&b<c\"d'e");
}

TEST(ViewDataBuilder, NoDocumentRaisesEPointer) {
  // The switch is static and outlives the builder, so it is turned off again after the catch; left
  // on, it would reach later tests.
  xml::Document::FailCreationForTests(true);
  try {
    CViewDataBuilder builder;
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr, E_POINTER);
  }
  xml::Document::FailCreationForTests(false);
}

}  // namespace
