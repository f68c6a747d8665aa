// What KHX70PPDTM tells the frame about itself: the information document with the GSD, the device
// type check, the functions documents on connect and release, and the one function it runs itself.
#include "devicedtm/khx70/device_description.h"
#include "dtmbase/dtm_base_impl.h"
#include "khx70_fixture.h"
#include "xml/dom.h"

namespace khx70::test {
namespace {

using DescriptionTest = Khx70Test;

// Two VersionInformation nodes are read here, one directly under DtmInfo for the DTM and one under
// DtmDeviceType for the device. They carry different names, versions and dates, so each query has
// to stay anchored to its own parent.
TEST_F(DescriptionTest, InformationDocumentCarriesIdentityBusCategoryAndTheGsd) {
  std::u16string text;
  ASSERT_EQ(dtm_->GetInformation(u"", &text), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(text)) << Narrow(text);
  const xml::Node dtm = document.SelectSingleNode(u"//DtmInfo/fdt:VersionInformation");
  // A missing node ends the test here, before its attributes are read and reported as a row of
  // unrelated mismatches.
  ASSERT_TRUE(dtm);
  EXPECT_EQ(dtm.GetAttribute(u"name"), u"KHX70-PP DTM");
  EXPECT_EQ(dtm.GetAttribute(u"vendor"), u"Korlen");
  EXPECT_EQ(dtm.GetAttribute(u"version"), u"1.05");
  EXPECT_EQ(dtm.GetAttribute(u"date"), u"2024-05-17");
  const xml::Node type = document.SelectSingleNode(u"//fdt:DtmDeviceType");
  ASSERT_TRUE(type);
  EXPECT_EQ(type.GetAttribute(u"manufacturerId"), u"78");
  EXPECT_EQ(type.GetAttribute(u"deviceTypeId"), u"3173");
  const xml::Node typeVersion = type.SelectSingleNode(u"fdt:VersionInformation");
  EXPECT_EQ(typeVersion.GetAttribute(u"name"), u"KHX70-PP");
  EXPECT_EQ(typeVersion.GetAttribute(u"version"), u"1.00");
  EXPECT_EQ(typeVersion.GetAttribute(u"date"), u"2016-11-26");
  EXPECT_EQ(document.SelectNodes(u"//fdt:LanguageId").size(), 1u);
  EXPECT_EQ(document.SelectSingleNode(u"//fdt:LanguageId").GetAttribute(u"languageId"), u"1033");
  EXPECT_NE(text.find(u"036D1499-387B-11D4-86E1-00E0987270B9"), std::u16string::npos);
  // The GSD keeps the device file's own model and bitmap names, line feeds included.
  const std::u16string gsd = type.GetAttribute(u"deviceTypeInformation").value_or(u"");
  EXPECT_EQ(gsd, GsdText());
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test: the text must begin with a line feed and then the section name.
  EXPECT_EQ(gsd.rfind(u"\n#Profibus_DP\n", 0), 0u);
  EXPECT_NE(gsd.find(u"Model_Name\t\t\t= \"KHX70-FP\"\n"), std::u16string::npos);
  EXPECT_NE(gsd.find(u"Bitmap_Device\t\t\t= \"KHX70FP\"\n"), std::u16string::npos);
  // The first number is the deviceTypeId checked above in hexadecimal: 0x0C65 is 12 * 256 + 101 =
  // 3173. A change to one needs the other changed too.
  EXPECT_NE(gsd.find(u"Ident_Number\t\t\t= 0x0C65; 0x9701\n"), std::u16string::npos);
  // The doubled backslash stands for two characters in the GSD, a backslash and an n, while the
  // plain escapes after it are real line feeds. Unescaping the text on the way would break this
  // match.
  EXPECT_NE(gsd.find(u"\"Analog Input (long)\" \\n0x42, 0x84, 0x08, 0x05\n2\nEndModule\n"),
            std::u16string::npos);
  EXPECT_NE(dtm.GetAttribute(u"name"), u"KHX70-FP");
}

TEST_F(DescriptionTest, AcceptsExactlyItsOwnDeviceType) {
  for (const std::u16string name : {u"KHX70-PP", u"khx70-pp", u"KHX70-FP", u"KHX70-PP ", u"KRN40"}) {
    // Each name gets a new instance and frame, so a refusal or an acceptance cannot carry over to
    // the next name.
    com::ComPtr<Dtm> dtm = CreateDtm();
    ASSERT_TRUE(dtm);
    VARIANT_BOOL ok = VARIANT_FALSE;
    auto frame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
    ASSERT_EQ(static_cast<fdt::IPersistStreamInit&>(*dtm).InitNew(), S_OK);
    ASSERT_EQ(dtm->Environment(u"KHX70_2", frame.get(), &ok), S_OK);
    dtm->InitNew(DeviceTypeText(name), &ok);
    // The verdict comes through ok, not through the HRESULT, which is left unchecked. The names
    // that must fail cover a change of case, the model name from the GSD, a trailing blank and an
    // unrelated device, so neither a case-blind nor a trimmed comparison would pass.
    EXPECT_EQ(ok != VARIANT_FALSE, name == u"KHX70-PP") << Narrow(name);
    dtm->PrepareToRelease(&ok);
  }
}

std::u16string PublishedFunctionName(Dtm& dtm) {
  std::u16string functions;
  EXPECT_EQ(dtm.GetFunctions(u"", &functions), S_OK);
  xml::Document document;
  if (!document.LoadXml(functions)) return u"<none>";
  const xml::Node standard = document.SelectSingleNode(u"//StandardFunction");
  return standard ? standard.GetAttribute(u"fdt:name").value_or(u"") : u"<none>";
}

TEST_F(DescriptionTest, ConnectPublishesTheOnlineFunctionsAndReleaseTheOfflineOnes) {
  EXPECT_EQ(PublishedFunctionName(*dtm_), u"OfflineParameterize");
  // Counts are taken relative to this point, because setting up the fixture may already have
  // logged calls.
  const std::size_t before = FrameLog().Count("OnFunctionChanged");
  Connect();
  EXPECT_EQ(PublishedFunctionName(*dtm_), u"OnlineParameterize");
  EXPECT_GT(FrameLog().Count("OnFunctionChanged"), before);
  ReleaseCommunication();
  EXPECT_EQ(PublishedFunctionName(*dtm_), u"OfflineParameterize");
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
}

// Setting and releasing the communication each tell the frame to ask for the functions again; a new
// instance has the base library's library notification 1 switched on.
TEST_F(DescriptionTest, CommunicationStateChangesSignalTheFunctionsAndLibraryNotificationIsOn) {
  EXPECT_TRUE(Core().GetBaseImpl().IsLibraryNotificationRegistered(1));
  const std::size_t before = FrameLog().Count("OnFunctionChanged");
  Connect();
  // The state change and the connect's online functions.
  EXPECT_GE(FrameLog().Count("OnFunctionChanged"), before + 2);
  // A second baseline separates the release from the connect. If the count was 1 before connecting
  // and 3 here, the release has to bring it to at least 5.
  const std::size_t connected = FrameLog().Count("OnFunctionChanged");
  ReleaseCommunication();
  // The release's offline functions and the state change back.
  EXPECT_GE(FrameLog().Count("OnFunctionChanged"), connected + 2);
}

TEST_F(DescriptionTest, ClassIdAndTheSynchronousFunctionOne) {
  CLSID classId{};
  ASSERT_EQ(dtm_->GetClassID(&classId), S_OK);
  EXPECT_EQ(classId, com::MakeGuid("D9015974-6624-47E3-BD80-B6C41ABB6D7E"));
  std::u16string reply;
  // Starts as true so that the false expected below can only come from the call itself.
  bool goesOn = true;
  EXPECT_TRUE(Core().Callback_InvokeFunction(1, u"f-1", reply, &goesOn));
  EXPECT_FALSE(goesOn);
  const auto dialogs = FrameLog().CallsOf("UserDialog");
  // This has to be an assertion that ends the test, since the loop below indexes the first dialog.
  ASSERT_EQ(dialogs.size(), 1u);
  bool texted = false;
  // The message may be in any argument of the call, so the test does not depend on the order of
  // the dialog's parameters.
  for (const auto& arg : dialogs[0].args)
    texted |= arg.find(u"Function was executed synchronously.") != std::u16string::npos;
  EXPECT_TRUE(texted);
  // Function 2 is not run here: the call answers false, and the dialog count stays at the one that
  // function 1 produced.
  EXPECT_FALSE(Core().Callback_InvokeFunction(2, u"f-2", reply, &goesOn));
  EXPECT_EQ(FrameLog().Count("UserDialog"), 1u);
}

}  // namespace
}  // namespace khx70::test
