// What KSM50PDTM tells the frame about itself: the device-type check, the information document with
// the GSD, the functions documents, and the one function it runs itself.
#include "devicedtm/ksm/ksm_description.h"
#include "ksm50_fixture.h"
#include "xml/dom.h"

namespace ksm50::test {
namespace {

using DescriptionTest = Ksm50Test;

// Each name is a near miss: another model number, lower case, a missing hyphen. The comparison
// must therefore be exact, case and punctuation included.
TEST_F(DescriptionTest, OnlyTheKsm50DeviceTypeIsAccepted) {
  // A frame apart from the fixture's, which keeps the calls of these refused instances out of
  // frame_'s log.
  auto otherFrame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  for (const char16_t* name : {u"KSM51-P", u"ksm50-p", u"KSM50P"}) {
    com::ComPtr<Dtm> dtm = CreateDtm();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm->InitNew(), S_OK);
    ASSERT_EQ(dtm->Environment(u"KSM_X", otherFrame.get(), &ok), S_OK);
    // The refusal is read from ok alone; the returned HRESULT is not examined.
    dtm->InitNew(ksm::test::DeviceTypeText(name), &ok);
    EXPECT_EQ(ok, VARIANT_FALSE) << Narrow(name);
    dtm->PrepareToRelease(&ok);
  }
}

TEST_F(DescriptionTest, TheInformationDocumentNamesDtmDeviceTypeGsdAndBusCategory) {
  std::u16string information;
  ASSERT_EQ(dtm_->GetInformation(u"", &information), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(information));
  const xml::Node dtmVersion = document.SelectSingleNode(u"//DtmInfo/fdt:VersionInformation");
  EXPECT_EQ(dtmVersion.GetAttribute(u"name"), u"KSM50-P DTM");
  EXPECT_EQ(dtmVersion.GetAttribute(u"version"), u"1.05");
  EXPECT_EQ(dtmVersion.GetAttribute(u"date"), u"2024-05-17");
  const xml::Node type = document.SelectSingleNode(u"//fdt:DtmDeviceType");
  EXPECT_EQ(type.GetAttribute(u"manufacturerId"), u"78");
  // Decimal for 0x0C63 (3072 + 99), the first Ident_Number in the GSD text checked below, so the
  // two must change together.
  EXPECT_EQ(type.GetAttribute(u"deviceTypeId"), u"3171");
  const std::u16string gsd = type.GetAttribute(u"deviceTypeInformation").value_or(u"");
  // The text has been through an XML parser, which turns raw line feeds and tabs in an attribute
  // into blanks; equality holds only if they were written as character references.
  EXPECT_EQ(gsd, ksm::GsdText(u"KSM50-P", u"KSM50P"));  // line feeds and tabs survive
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(gsd.rfind(u"\n#Profibus_DP\n", 0), 0u);
  EXPECT_NE(gsd.find(u"Model_Name\t\t\t\t\t\t= \"KSM50-P\"\n"), std::u16string::npos);
  EXPECT_NE(gsd.find(u"Ident_Number\t\t\t\t\t= 0x0C63; 0x9740\n"), std::u16string::npos);
  EXPECT_NE(gsd.find(u"Module   = \"Total_Settot_Modetot \"   \n0xC1,0x81,0x84,0x85\n5\nEndModule"),
            std::u16string::npos);
  EXPECT_EQ(gsd.substr(gsd.size() - 6), u"\n;\n\t\n\t");
  // The same element name as the DTM's own version above; only the parent in the path tells the
  // device's 1.00 from the DTM's 1.05.
  const xml::Node deviceVersion = document.SelectSingleNode(u"//fdt:DtmDeviceType/fdt:VersionInformation");
  EXPECT_EQ(deviceVersion.GetAttribute(u"name"), u"KSM50-P");
  EXPECT_EQ(deviceVersion.GetAttribute(u"version"), u"1.00");
  EXPECT_EQ(deviceVersion.GetAttribute(u"date"), u"2017-09-01");
  const xml::Node bus = document.SelectSingleNode(u"//fdt:BusCategory");
  EXPECT_EQ(bus.GetAttribute(u"busCategory"), u"036D1499-387B-11D4-86E1-00E0987270B9");
  EXPECT_EQ(bus.GetAttribute(u"busCategoryName"), u"Profibus DP/V1");
}

TEST_F(DescriptionTest, TheFunctionsDocumentIsOfflineUntilTheDeviceIsConnected) {
  std::u16string functions;
  ASSERT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
  EXPECT_NE(functions.find(u"OfflineParameterize"), std::u16string::npos);
  Connect();
  ASSERT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
  // OfflineParameterize does not contain this name, so the offline function alone cannot satisfy
  // the check.
  EXPECT_NE(functions.find(u"OnlineParameterize"), std::u16string::npos);
  EXPECT_EQ(Core().Callback_GetClassId(), com::MakeGuid("37309264-E5D8-4203-AD91-C61982888B98"));
}

TEST_F(DescriptionTest, OnlyFunctionOneIsRunByTheCoreItself) {
  std::u16string reply;
  // Starts true so that the false expected after function 1 proves the call cleared it.
  bool goesOn = true;
  EXPECT_FALSE(Core().Callback_InvokeFunction(2, u"i", reply, &goesOn));
  // Still zero after function 2, which ties the single dialog counted at the end to function 1.
  EXPECT_EQ(frame_->Log().Count("UserDialog"), 0u);
  EXPECT_TRUE(Core().Callback_InvokeFunction(1, u"i", reply, &goesOn));
  EXPECT_FALSE(goesOn);
  EXPECT_EQ(frame_->Log().Count("UserDialog"), 1u);
}

}  // namespace
}  // namespace ksm50::test
