// The DTM information document: template, versions and device types edited in place.
#include "dtmbase/documents/information_document.h"

#include <gtest/gtest.h>

#include "com/errors.h"
#include "com/text.h"

namespace {

// The blank attributes and the empty BusCategories are the gaps the tests fill. Line feeds are
// written as &#10; because an XML parser turns a literal line break in an attribute into a space.
const std::u16string kTemplate =
    u"<?xml version='1.0' ?>"
    u"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    u"xmlns:fdtappid='x-schema:FDTApplicationIdSchema.xml'>"
    u"<DtmInfo><FDTVersion major='1' minor='2'/>"
    u"<fdt:VersionInformation name='TST' version='' vendor='Korlen' date=''/>"
    u"<DtmDeviceTypes><fdt:DtmDeviceType manufacturerId='78' deviceTypeId='3194' "
    u"deviceTypeInformation='&#10;#Profibus_DP&#10;GSD_Revision=1&#10;'>"
    u"<fdt:VersionInformation name='' version='' vendor='' date=''/>"
    u"<fdt:SupportedLanguages><fdt:LanguageId languageId='1033'/></fdt:SupportedLanguages>"
    u"<fdt:BusCategories/></fdt:DtmDeviceType></DtmDeviceTypes></DtmInfo></FDT>";

// The pairs are compared as a vector, so the expectations fix the order of the attributes as well
// as their values. The path must match a node.
std::vector<std::pair<std::u16string, std::u16string>> AttributesOf(const xml::Document& document,
                                                                    const std::u16string& xpath) {
  return document.SelectSingleNode(xpath).Attributes();
}

using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;

TEST(InformationDocument, TheHookFillsTheTemplateGaps) {
  CDTMInformationDocumentImpl info;
  info.LoadTemplate(kTemplate);
  info.SetFdtVersion(1, 2, 0, 0);
  info.SetVersionInformation(u"TST DTM", u"Korlen", u"1.03", u"2019-12-06");
  ASSERT_EQ(info.DeviceTypeCount(), 1);
  CDeviceType deviceType;
  // The device type is bound to the element inside the document, so the edits below show up in
  // GetXML without being written back.
  ASSERT_TRUE(info.GetDeviceType(0, deviceType));
  deviceType.SetVersionInfo(u"TST", u"Korlen", u"1.00", u"2017-04-07");
  deviceType.AddBusCategory(u"036D1499-387B-11D4-86E1-00E0987270B9", u"Profibus DP/V1",
                            CDeviceType::kRequired);

  const std::u16string text = info.GetXML();
  EXPECT_TRUE(text.starts_with(u"<?xml version='1.0' ?>"));
  // The GSD text keeps its line feeds through a round trip of the document.
  EXPECT_NE(text.find(u"&#10;#Profibus_DP&#10;GSD_Revision=1&#10;"), std::u16string::npos) << Narrow(text);

  // Parsing the output again checks what a reader would get, independent of the DOM that was
  // edited.
  xml::Document parsed;
  ASSERT_TRUE(parsed.LoadXml(text));
  EXPECT_EQ(AttributesOf(parsed, u"//DtmInfo/FDTVersion"), (Attributes{{u"major", u"1"}, {u"minor", u"2"}}));
  EXPECT_EQ(
      AttributesOf(parsed, u"//DtmInfo/fdt:VersionInformation"),
      (Attributes{
          {u"name", u"TST DTM"}, {u"version", u"1.03"}, {u"vendor", u"Korlen"}, {u"date", u"2019-12-06"}}));
  // The two VersionInformation elements are told apart by their parent: this one belongs to the
  // device type, the one above directly to DtmInfo.
  EXPECT_EQ(AttributesOf(parsed, u"//fdt:DtmDeviceType/fdt:VersionInformation"),
            (Attributes{
                {u"name", u"TST"}, {u"version", u"1.00"}, {u"vendor", u"Korlen"}, {u"date", u"2017-04-07"}}));
  // The template's list starts out empty, so the single entry comes from AddBusCategory.
  EXPECT_EQ(parsed.SelectNodes(u"//fdt:BusCategory").size(), 1u);
  EXPECT_EQ(
      parsed.SelectSingleNode(u"//fdt:BusCategory/fdt:CommunicationTypeEntry/@communicationType").Text(),
      u"required");
  // After parsing, the character references have become real line feeds.
  EXPECT_EQ(parsed.SelectSingleNode(u"//fdt:DtmDeviceType/@deviceTypeInformation").Text(),
            u"\n#Profibus_DP\nGSD_Revision=1\n");
}

TEST(InformationDocument, ReleaseAndBuildAppearOnlyWhenSet) {
  CDTMInformationDocumentImpl info;
  info.LoadTemplate(kTemplate);
  info.SetFdtVersion(1, 2, 1, 42);
  xml::Node version = info.GetDOM().SelectSingleNode(u"//DtmInfo/FDTVersion");
  EXPECT_EQ(version.Attributes(),
            (Attributes{{u"major", u"1"}, {u"minor", u"2"}, {u"release", u"1"}, {u"build", u"42"}}));
  // Zeros remove the attributes set before, not just skip writing them. The node fetched earlier
  // shows this because the element is edited in place.
  info.SetFdtVersion(1, 2, 0, 0);
  EXPECT_EQ(version.Attributes(), (Attributes{{u"major", u"1"}, {u"minor", u"2"}}));
}

TEST(InformationDocument, DeviceTypesByPosition) {
  CDTMInformationDocumentImpl info;
  CDeviceType deviceType;
  // Without a template the document has no device types, and a lookup answers false instead of
  // raising.
  EXPECT_EQ(info.DeviceTypeCount(), 0);
  EXPECT_FALSE(info.GetDeviceType(0, deviceType));
  info.LoadTemplate(kTemplate);
  // The template holds one device type, so 0 is the only valid position; 1 and -1 lie just outside
  // it, and both misses leave the object empty.
  EXPECT_FALSE(info.GetDeviceType(1, deviceType));
  EXPECT_FALSE(info.GetDeviceType(-1, deviceType));
  EXPECT_TRUE(deviceType.IsEmpty());
  ASSERT_TRUE(info.GetDeviceType(0, deviceType));
  // A new template replaces the document; the device type bound to the old one stays usable.
  info.LoadTemplate(u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo/></FDT>");
  EXPECT_EQ(info.DeviceTypeCount(), 0);
  deviceType.SetVersionInfo(u"Old", u"", u"", u"");
  EXPECT_EQ(deviceType.GetVerInfo_Name(), u"Old");
  // The new name went into the old tree, so the current document must not contain it.
  EXPECT_EQ(info.GetXML().find(u"Old"), std::u16string::npos);
}

TEST(InformationDocument, ABadTemplateRaisesAndKeepsTheDocument) {
  CDTMInformationDocumentImpl info;
  info.LoadTemplate(kTemplate);
  const std::u16string before = info.GetXML();
  try {
    // DtmInfo is never closed, so the text is not well-formed.
    info.LoadTemplate(u"<FDT><DtmInfo></FDT>");
    FAIL();
  } catch (const CBaseException& e) {
    EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML);
  }
  // Equal text before and after shows that the failed load replaced nothing.
  EXPECT_EQ(info.GetXML(), before);

  // This template is well-formed and loads, but has no version element to fill, so the setter
  // raises.
  info.LoadTemplate(u"<FDT/>");
  EXPECT_THROW(info.SetVersionInformation(u"a", u"b", u"c", u"d"), CBaseException);
}

}  // namespace
