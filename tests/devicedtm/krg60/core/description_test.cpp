// How KRG60PDTM describes itself to the frame: information document with its GSD, device-type check,
// class id, and the functions documents as the connection comes and goes.
#include "devicedtm/krg60/device_description.h"
#include "dtmbase/dtm_base_impl.h"
#include "dtmbase/language_support.h"
#include "krg60_fixture.h"
#include "xml/dom.h"

namespace krg60::test {
namespace {

using DescriptionTest = Krg60Test;
using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;

TEST_F(DescriptionTest, InformationDocumentCarriesIdentityBusCategoryAndGsd) {
  std::u16string text;
  ASSERT_EQ(dtm_->GetInformation(u"", &text), S_OK);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(text));
  // The comparison covers the whole attribute list in order, so an added, missing or reordered
  // attribute fails as well as a wrong value.
  EXPECT_EQ(document.SelectSingleNode(u"//DtmInfo/fdt:VersionInformation").Attributes(),
            (Attributes{{u"name", u"KRG60-P DTM"},
                        {u"version", u"1.05"},
                        {u"vendor", u"Korlen"},
                        {u"date", u"2025-09-18"}}));
  // Counted first because selecting a single node would not reveal a second device type.
  ASSERT_EQ(document.SelectNodes(u"//fdt:DtmDeviceType").size(), 1u);
  const xml::Node deviceType = document.SelectSingleNode(u"//fdt:DtmDeviceType");
  EXPECT_EQ(deviceType.GetAttribute(u"manufacturerId"), u"20026");
  // This is the decimal form of the Ident_Number 0x1A2E in the GSD text: 4096 + 2560 + 32 + 14 =
  // 6702. The two have to change together.
  EXPECT_EQ(deviceType.GetAttribute(u"deviceTypeId"), u"6702");
  // One attribute carries the whole GSD, so its quotes, tabs and line breaks must come through
  // writing and parsing the XML unchanged.
  EXPECT_EQ(deviceType.GetAttribute(u"deviceTypeInformation"), GsdText());
  EXPECT_EQ(
      deviceType.SelectSingleNode(u"fdt:VersionInformation").Attributes(),
      (Attributes{
          {u"name", u"KRG60-P"}, {u"version", u"1.00"}, {u"vendor", u"Korlen"}, {u"date", u"2020-11-18"}}));
  const auto languages = document.SelectNodes(u"//fdt:LanguageId");
  ASSERT_EQ(languages.size(), 1u);
  EXPECT_EQ(languages[0].GetAttribute(u"languageId"), u"1033");
  const auto categories = document.SelectNodes(u"//fdt:BusCategory");
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(categories[0].GetAttribute(u"busCategory"), u"036D1499-387B-11D4-86E1-00E0987270B9");
  EXPECT_EQ(categories[0].GetAttribute(u"busCategoryName"), u"Profibus DP/V1");
}

TEST(Krg60Gsd, NamesTheDeviceAndListsSeventeenModules) {
  const std::u16string& gsd = GsdText();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(gsd.rfind(u"\n#Profibus_DP\n", 0), 0u);
  // The entries match character for character, including column padding, comment text and line
  // ends, so realigning the GSD text breaks them.
  for (const char16_t* line :
       {u"Model_Name              = \"KRG60-P\"\n", u"Ident_Number            = 0x1A2E; 0x9760\n",
        u"Max_Module              = 12 ; 10 AI + 2 AO\n", u";Ext_User_Prm_Data_Const(0)   = 0x00,0x00,0x00\n",
        u";Empty module\nModule    = \"EMPTY_MODULE\" \\\n0x00\n3\nEndModule\n;\n",
        u"Module    = \" SP+RB+RCASIN+RCASOUT+POS_D+CB\" \\\n0x9E,0xA9\n17\nEndModule\n;\n\t\n\t"})
    EXPECT_NE(gsd.find(line), std::u16string::npos) << Narrow(line);
  // Counts the closing keyword, because a search for "Module" alone would also hit Max_Module and
  // each EndModule. The keyword cannot overlap itself, so restarting one character after a match
  // counts it once.
  std::size_t modules = 0;
  for (std::size_t at = gsd.find(u"EndModule"); at != std::u16string::npos;
       at = gsd.find(u"EndModule", at + 1))
    ++modules;
  EXPECT_EQ(modules, 17u);
}

class DeviceTypeCheck : public testing::TestWithParam<std::pair<std::u16string, bool>> {};

// Each name gets its own instance, set up in three steps: InitNew without arguments, Environment
// with the frame, then InitNew with the device type text. A refused name still returns S_OK; the
// verdict comes back in ok. The frame is declared before the DTM, so the local reference to the
// DTM is released first.
TEST_P(DeviceTypeCheck, AcceptsExactlyTheModelString) {
  auto frame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  com::ComPtr<Dtm> dtm = CreateDtm();
  ASSERT_TRUE(dtm);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm->InitNew(), S_OK);
  ASSERT_EQ(dtm->Environment(u"KRG60_1", frame.get(), &ok), S_OK);
  ASSERT_EQ(dtm->InitNew(DeviceTypeText(GetParam().first), &ok), S_OK);
  // VARIANT_TRUE is -1, so the flag is compared with VARIANT_FALSE instead of with true or 1.
  EXPECT_EQ(ok != VARIANT_FALSE, GetParam().second) << Narrow(GetParam().first);
  // The defaults are in place only once the name is accepted: variable 1 then reads 66, while
  // after a refusal it is still empty.
  EXPECT_EQ(dtm->Core().DataSetVariable(1).GetValue(), GetParam().second ? u"66" : u"");
  dtm->PrepareToRelease(&ok);
}

// The refused names differ from the model in case alone, by one trailing blank, or by being empty,
// so a comparison that ignored case or trimmed blanks would fail here.
INSTANTIATE_TEST_SUITE_P(Names, DeviceTypeCheck,
                         testing::Values(std::pair{std::u16string(u"KRG60-P"), true},
                                         std::pair{std::u16string(u"krg60-p"), false},
                                         std::pair{std::u16string(u"KRG60-P "), false},
                                         std::pair{std::u16string(u""), false}));

TEST_F(DescriptionTest, ClassId) {
  CLSID classId{};
  ASSERT_EQ(dtm_->GetClassID(&classId), S_OK);
  EXPECT_EQ(classId.ToString(), u"{4D8AEA97-D611-4330-AF78-D952BD343FDD}");
}

// Walks one instance from offline to connected and back, asking for the functions document at each
// stage. The count is taken after Connect, so signals raised while connecting do not enter the
// language check.
TEST_F(DescriptionTest, FunctionsFollowTheConnectionAndEveryLanguageSettingPublishesThoseOfTheState) {
  std::u16string functions;
  ASSERT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
  EXPECT_EQ(functions, OfflineFunctionsDocument());
  Connect();
  ASSERT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
  EXPECT_EQ(functions, OnlineFunctionsDocument());
  // The same language again publishes the functions again: the online ones while connected.
  const std::size_t changes = FrameLog().Count("OnFunctionChanged");
  // The count is read straight after this call with no wait, so the signal has to be raised before
  // the call returns.
  Core().Callback_SetLanguage(CLanguageSupportImpl::Instance().CurrentLanguage());
  EXPECT_EQ(FrameLog().Count("OnFunctionChanged"), changes + 1);
  ASSERT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
  EXPECT_EQ(functions, OnlineFunctionsDocument());
  ReleaseCommunication();
  ASSERT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
  EXPECT_EQ(functions, OfflineFunctionsDocument());
}

TEST_F(DescriptionTest, LibraryNotificationIsOnAndTheCommunicationStateSignalsTheFunctions) {
  EXPECT_TRUE(Core().GetBaseImpl().IsLibraryNotificationRegistered(1));
  bus_.Unplug(kAddress);  // no connect, so its online functions add no signal
  const std::size_t before = FrameLog().Count("OnFunctionChanged");
  Connect(false);
  // Waits for the signal instead of checking at once, since it may come after Connect returns.
  // With 4 signals before, the wait ends at 5 or more.
  EXPECT_TRUE(WaitUntil([&] { return FrameLog().Count("OnFunctionChanged") >= before + 1; }));
  // A new baseline keeps the signals of the connection attempt out of the release check: if it is
  // 5, the count must be at least 7 after the release.
  const std::size_t set = FrameLog().Count("OnFunctionChanged");
  ReleaseCommunication();
  // The release's offline functions and the state change back.
  EXPECT_GE(FrameLog().Count("OnFunctionChanged"), set + 2);
}

}  // namespace
}  // namespace krg60::test
