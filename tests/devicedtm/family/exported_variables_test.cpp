/*
 * Checks how AddExportedVariable stores named values in an XML document and how
 * ReadExportedVariable gets them back. The writing tests start from a document with or without a
 * DtmDevice, and read back through XPath queries as well as through the reader. The parameterised
 * test covers reading alone: it wraps hand-written fragments in a DtmDevice, so sections the
 * writer would not produce, such as doubled or incomplete variables, are tried too.
 */
#include "devicedtm/family/exported_variables.h"

#include <gtest/gtest.h>

#include "com/errors.h"

namespace {

// DtmDevice is present but holds no ExportedVariables, so the first write has to create the
// section.
constexpr char16_t kParameterDocument[] =
    u"<?xml version='1.0' ?><FDT xmlns='x-schema:DTMParameterSchema.xml' "
    u"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice fdt:tag='KRN40'/></FDT>";

// EXPECT_TRUE does not stop the test: text that fails to parse marks it failed, and the document
// is still returned to the caller.
xml::Document Load(const std::u16string& text) {
  xml::Document document;
  EXPECT_TRUE(document.LoadXml(text));
  return document;
}

TEST(ExportedVariables, FirstWriteCreatesTheSectionLaterWritesReplaceOrAppend) {
  xml::Document document = Load(kParameterDocument);
  AddExportedVariable(document, u"PVTypeTRD", u"0000");
  AddExportedVariable(document, u"TargetDI1", u"08");
  // The second write of PVTypeTRD must replace the first in place. The section then still holds
  // two variables, PVTypeTRD stays ahead of TargetDI1, and it reads 1234 instead of 0000.
  AddExportedVariable(document, u"PVTypeTRD", u"1234");
  ASSERT_EQ(document.SelectNodes(u"//ExportedVariables").size(), 1u);
  const auto variables =
      document.SelectNodes(u"//FDT/DtmDevice/ExportedVariables/fdt:DtmVariables/fdt:DtmVariable");
  ASSERT_EQ(variables.size(), 2u);
  EXPECT_EQ(variables[0].GetAttribute(u"name"), u"PVTypeTRD");
  EXPECT_EQ(variables[1].GetAttribute(u"name"), u"TargetDI1");
  const xml::Node value = variables[0].SelectSingleNode(u"fdt:Value");
  // The whole attribute list is compared, so an extra attribute or a swapped order fails as well.
  EXPECT_EQ(value.Attributes(), (std::vector<std::pair<std::u16string, std::u16string>>{
                                    {u"readAccess", u"1"}, {u"writeAccess", u"1"}}));
  EXPECT_EQ(document.SelectSingleNode(u"//fdt:DtmVariables").GetAttribute(u"name"), u"ExportedVariables");
  EXPECT_EQ(ReadExportedVariable(document, u"PVTypeTRD"), u"1234");
  EXPECT_EQ(ReadExportedVariable(document, u"TargetDI1"), u"08");
  // The section survives a text round trip with its namespaces.
  xml::Document again = Load(document.Xml());
  EXPECT_EQ(ReadExportedVariable(again, u"TargetDI1"), u"08");
}

TEST(ExportedVariables, WithoutDtmDeviceTheWriterRaisesEPointer) {
  xml::Document document = Load(u"<FDT/>");
  try {
    AddExportedVariable(document, u"PVTypeTRD", u"0000");
    // Reached only when the writer returns normally; without it a missing exception would pass
    // unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr, E_POINTER);
  }
}

struct ReadCase {
  const char* what;
  std::u16string body;  // inside DtmDevice
  // nullopt stands for no complete variable, which differs from an empty string: that is a value
  // found.
  std::optional<std::u16string> expected;
};

class ReadExportedVariableCases : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadExportedVariableCases, ReadsTheFirstCompleteVariableOrNothing) {
  const xml::Document document = Load(
      u"<FDT xmlns='x-schema:DTMParameterSchema.xml' "
      u"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice>" +
      GetParam().body + u"</DtmDevice></FDT>");
  EXPECT_EQ(ReadExportedVariable(document, u"TargetDI1"), GetParam().expected) << GetParam().what;
}

const std::u16string kOpen = u"<ExportedVariables><fdt:DtmVariables name='ExportedVariables'>";
const std::u16string kClose = u"</fdt:DtmVariables></ExportedVariables>";
// Name and value are pasted between single quotes without escaping, so neither may contain a
// quote, an ampersand or a less-than sign.
std::u16string Variable(const std::u16string& name, const std::u16string& value) {
  return u"<fdt:DtmVariable name='" + name +
         u"'><fdt:Value readAccess='1' writeAccess='1'><fdt:Display string='" + value +
         u"'/></fdt:Value></fdt:DtmVariable>";
}

// A Display without a string attribute reads as nothing, while string='' reads as empty text; the
// reader must keep the two apart.
INSTANTIATE_TEST_SUITE_P(
    Documents, ReadExportedVariableCases,
    testing::Values(
        ReadCase{"no section", u"", std::nullopt},
        ReadCase{"missing variable", kOpen + Variable(u"InvertDI1", u"01") + kClose, std::nullopt},
        ReadCase{"first of two wins",
                 kOpen + Variable(u"TargetDI1", u"01") + Variable(u"TargetDI1", u"02") + kClose, u"01"},
        ReadCase{"no Display",
                 kOpen + u"<fdt:DtmVariable name='TargetDI1'><fdt:Value/></fdt:DtmVariable>" + kClose,
                 std::nullopt},
        ReadCase{
            "no string",
            kOpen +
                u"<fdt:DtmVariable name='TargetDI1'><fdt:Value><fdt:Display/></fdt:Value></fdt:DtmVariable>" +
                kClose,
            std::nullopt},
        ReadCase{"empty and non-hex kept", kOpen + Variable(u"TargetDI1", u"") + kClose, u""},
        ReadCase{"text unchanged", kOpen + Variable(u"TargetDI1", u"zz") + kClose, u"zz"}));

}  // namespace
