/*
 * Checks the constant texts with which the DTM describes its device, without an instance or a
 * frame. The GSD text is split into lines and compared by position, since order and exact spacing
 * count there. The XML documents are mostly parsed and queried by node, and the information
 * template must carry the same GSD text inside an attribute.
 */
#include "devicedtm/krn40/device_description.h"

#include <gtest/gtest.h>

#include "com/text.h"
#include "xml/dom.h"

namespace {

// Keeps empty lines and adds whatever follows the last line feed, even if that is nothing.
// "\n#Profibus_DP\n" gives three lines: empty, the header, empty. The header of the real text is
// therefore at index 1 and GSD_Revision at index 2.
std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find(u'\n', start)) != std::u16string::npos; start = lf + 1)
    lines.push_back(text.substr(start, lf - start));
  lines.push_back(text.substr(start));
  return lines;
}

TEST(Gsd, BeginsWithTheHeaderAndHoldsTheAssignmentsInOrder) {
  const std::u16string& gsd = krn40::GsdText();
  // With start position 0, rfind can match only at the beginning, which makes it a prefix test.
  ASSERT_EQ(gsd.rfind(u"\n#Profibus_DP\n", 0), 0u);
  EXPECT_EQ(gsd.find(u'\r'), std::u16string::npos);
  const auto lines = Lines(gsd);
  EXPECT_EQ(lines[2], u"GSD_Revision = 1");
  EXPECT_EQ(lines[6], u"Ident_Number = 0x0C7A ;0x9760");
  EXPECT_EQ(lines[30], u"Max_Module = 29 ;3 AI + 2 AO + 16 DI + 8 DO");
  EXPECT_EQ(lines[31], u"Max_Input_Len = 133 ;3 AI (15) + 2 AO (30 ) +8 DO (56) + 16 DI (32)");
  EXPECT_EQ(lines[36], u"User_Prm_Data_Len = 0");
  EXPECT_EQ(lines[37], u";Ext_User_Prm_Data_Const(0)   = 0x00,0x00,0x00");
  EXPECT_EQ(lines[38], u";Modules for Analog Input");
  EXPECT_EQ(lines[39], u"Module = \"Analog Input (short)\" 0x94");
  EXPECT_EQ(lines[40], u"1");
  EXPECT_EQ(lines[41], u"EndModule");
}

TEST(Gsd, ListsTwentyFiveModulesWithTheirNamesExactly) {
  const auto lines = Lines(krn40::GsdText());
  std::vector<std::u16string> modules;
  // The bound leaves room for the two lines read after a module line.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i].rfind(u"Module = ", 0) != 0) continue;
    modules.push_back(lines[i]);
    // The line after the nth module holds n: the name is already pushed, so the first module
    // expects 1.
    EXPECT_EQ(lines[i + 1], com::FormatDecimal(static_cast<std::int64_t>(modules.size())));
    EXPECT_EQ(lines[i + 2], u"EndModule");
  }
  ASSERT_EQ(modules.size(), 25u);
  // The blanks inside the quotes belong to the names and must survive edits.
  EXPECT_EQ(modules[3], u"Module = \"eSP \" 0x82,0x84,0x08,0x05");
  EXPECT_EQ(modules[16], u"Module = \" SP+RB+RCASIN+RCASOUT+POS_D+CB\" 0x9E,0xA9");
  EXPECT_EQ(modules[24], u"Module = \"DI_OUT_D\" 0x91");
  // These section comments may stand anywhere; their order isn't checked.
  for (const char16_t* header : {u";Empty module", u";Modules for Analog Output",
                                 u";Modules for Discrete Output Block", u";Modules for Discrete Input Block"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), header), lines.end()) << Narrow(header);
}

TEST(InformationTemplate, ParsesAndCarriesTheGsdWithItsLineFeeds) {
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(krn40::InformationTemplate()));
  const xml::Node deviceType = document.SelectSingleNode(u"//fdt:DtmDeviceType");
  ASSERT_TRUE(deviceType);
  EXPECT_EQ(deviceType.GetAttribute(u"manufacturerId"), u"78");
  EXPECT_EQ(deviceType.GetAttribute(u"deviceTypeId"), u"3194");
  // The XML standard has parsers turn raw line feeds in attribute values into spaces, so equality
  // also shows that the line breaks survive parsing.
  EXPECT_EQ(deviceType.GetAttribute(u"deviceTypeInformation"), krn40::GsdText());
  EXPECT_EQ(document.SelectSingleNode(u"//fdt:LanguageId").GetAttribute(u"languageId"), u"1033");
  EXPECT_EQ(document.DocumentElement().NamespaceUri(), u"x-schema:DTMInformationSchema.xml");
  EXPECT_EQ(krn40::InformationTemplate().rfind(u"<?xml version='1.0' ?>", 0), 0u);
}

// The online document is compared character by character, so its tabs and quotes count; of the
// offline one only the name and id are checked.
TEST(FunctionsDocuments, AreTheOneLineDocumentsOfFunctionsOneAndTwo) {
  EXPECT_EQ(
      krn40::OnlineFunctionsDocument(),
      u"<?xml version='1.0' ?><FDT xmlns='x-schema:DTMFunctionsSchema.xml' "
      u"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>"
      u"<Functions label='' fdt:name='' help=''>\t<StandardFunction fdt:name='OnlineParameterize' help='' "
      u"functionId='1'>\t\t<Status toggle='0' checked='0' enabled='1' hidden='0' separator='0'/>\t\t"
      u"<appId:ApplicationId applicationId='fdtOnlineParameterize' "
      u"/>\t</StandardFunction></Functions></FDT>");
  xml::Document offline;
  ASSERT_TRUE(offline.LoadXml(krn40::OfflineFunctionsDocument()));
  const xml::Node function = offline.SelectSingleNode(u"//StandardFunction");
  EXPECT_EQ(function.GetAttribute(u"fdt:name"), u"OfflineParameterize");
  EXPECT_EQ(function.GetAttribute(u"functionId"), u"2");
}

TEST(LocalizationDocument, OffersEnglishAndGerman) {
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(krn40::LocalizationDocument()));
  EXPECT_EQ(document.SelectNodes(u"//language").size(), 2u);
  EXPECT_EQ(document.SelectSingleNode(u"//string").GetAttribute(u"key"), u"FunctionName1");
}

}  // namespace
