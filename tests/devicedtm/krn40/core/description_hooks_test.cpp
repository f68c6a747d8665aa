// How KRN40DTM describes itself to the frame: information document, device-type check, language,
// class id and function 1.
#include "core_fixture.h"
#include "devicedtm/krn40/device_description.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/language_support.h"
#include "xml/dom.h"

namespace krn40::test {
namespace {

using DescriptionTest = CoreTest;

// Requests the document twice before parsing it, so a reply that changes from one call to the next
// fails. The rest reads the parsed document, where the order and spacing of attributes don't
// matter except in the one list compared whole.
TEST_F(DescriptionTest, InformationDocumentCarriesIdentityBusCategoryAndGsd) {
  std::u16string text;
  ASSERT_EQ(dtm_->GetInformation(u"", &text), S_OK);
  std::u16string again;
  ASSERT_EQ(dtm_->GetInformation(u"", &again), S_OK);
  EXPECT_EQ(again, text);
  xml::Document document;
  ASSERT_TRUE(document.LoadXml(text));
  const xml::Node dtmVersion = document.SelectSingleNode(u"//DtmInfo/fdt:VersionInformation");
  // Comparing the whole list also fails on an additional, missing or reordered attribute, which
  // the single GetAttribute checks further down would not notice.
  EXPECT_EQ(
      dtmVersion.Attributes(),
      (std::vector<std::pair<std::u16string, std::u16string>>{
          {u"name", u"KRN40 DTM"}, {u"version", u"1.03"}, {u"vendor", u"Korlen"}, {u"date", u"2019-12-06"}}));
  ASSERT_EQ(document.SelectNodes(u"//fdt:DtmDeviceType").size(), 1u);
  const xml::Node deviceType = document.SelectSingleNode(u"//fdt:DtmDeviceType");
  EXPECT_EQ(deviceType.GetAttribute(u"deviceTypeId"), u"3194");
  EXPECT_EQ(deviceType.GetAttribute(u"deviceTypeInformation"), GsdText());
  const xml::Node typeVersion = deviceType.SelectSingleNode(u"fdt:VersionInformation");
  EXPECT_EQ(typeVersion.GetAttribute(u"name"), u"KRN40");
  EXPECT_EQ(typeVersion.GetAttribute(u"version"), u"1.00");
  EXPECT_EQ(typeVersion.GetAttribute(u"date"), u"2017-04-07");
  const auto categories = document.SelectNodes(u"//fdt:BusCategory");
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(categories[0].GetAttribute(u"busCategory"), u"036D1499-387B-11D4-86E1-00E0987270B9");
  EXPECT_EQ(categories[0].GetAttribute(u"busCategoryName"), u"Profibus DP/V1");
  const auto entries = document.SelectNodes(u"//fdt:CommunicationTypeEntry");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].GetAttribute(u"communicationType"), u"required");
  EXPECT_EQ(document.SelectSingleNode(u"//FDTVersion").GetAttribute(u"major"), u"1");
}

// Pairs a device type name with whether the instance must accept it. The class doesn't derive from
// CoreTest, so the test creates and releases its own frame and instance.
class DeviceTypeCheck : public testing::TestWithParam<std::pair<std::u16string, bool>> {};

TEST_P(DeviceTypeCheck, AcceptsExactlyTheModelString) {
  auto frame = com::ComPtr<krn::test::RecordingFrame>(new krn::test::RecordingFrame());
  com::ComPtr<Dtm> dtm = CreateDtm();
  ASSERT_TRUE(dtm);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The instance gets its empty InitNew and its frame first; only then does the InitNew that
  // carries the device type decide on acceptance.
  ASSERT_EQ(dtm->InitNew(), S_OK);
  ASSERT_EQ(dtm->Environment(u"KRN40_1", frame.get(), &ok), S_OK);
  ASSERT_EQ(dtm->InitNew(DeviceTypeText(GetParam().first), &ok), S_OK);
  // A refused type still returns S_OK; the refusal shows only in ok.
  EXPECT_EQ(ok != VARIANT_FALSE, GetParam().second) << Narrow(GetParam().first);
  // A refused type leaves the instance without defaults or registered objects.
  EXPECT_EQ(dtm->Core().DataSetVariable(1).GetValue(), GetParam().second ? u"08" : u"");
  // No fixture destructor does this for the local instance.
  dtm->PrepareToRelease(&ok);
}

// The refused names differ by case, a suffix, a trailing space or being empty, so a comparison
// that ignores case, trims or matches only the beginning would fail here.
INSTANTIATE_TEST_SUITE_P(Names, DeviceTypeCheck,
                         testing::Values(std::pair{std::u16string(u"KRN40"), true},
                                         std::pair{std::u16string(u"krn40"), false},
                                         std::pair{std::u16string(u"KRN40-P"), false},
                                         std::pair{std::u16string(u"KRN40 DTM"), false},
                                         std::pair{std::u16string(u"KRN40 "), false},
                                         std::pair{std::u16string(u""), false}));

// No communication is set, so the functions document expected after the change is the offline one.
// The language belongs to a shared object rather than to this instance.
TEST_F(DescriptionTest, LanguageChangeLoadsTheTranslationAndRepublishesTheOfflineFunctions) {
  const std::size_t changesBefore = FrameLog().Count("OnFunctionChanged");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm_->SetLanguage(1031, &ok), S_OK);
  EXPECT_NE(ok, VARIANT_FALSE);
  EXPECT_EQ(CLanguageSupportImpl::Instance().Translate(u"FunctionName1"), u"Test Request (de)");
  // Asks for at least one more notice than before, without fixing how many a change sends.
  EXPECT_GT(FrameLog().Count("OnFunctionChanged"), changesBefore);
  std::u16string functions;
  ASSERT_EQ(dtm_->GetFunctions(u"", &functions), S_OK);
  EXPECT_EQ(functions, OfflineFunctionsDocument());
  // A language the localization lacks is refused and changes nothing.
  dtm_->SetLanguage(1036, &ok);
  // ok was left true by the German switch, so a false value here was written by the refused call.
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(CLanguageSupportImpl::Instance().CurrentLanguage(), u"1031");
  // Switches back to US English, because the shared language object would otherwise carry German
  // into later tests in the same process.
  ASSERT_EQ(dtm_->SetLanguage(1033, &ok), S_OK);
  EXPECT_EQ(CLanguageSupportImpl::Instance().Translate(u"FunctionName1"), u"Test Request (en_US)");
}

TEST_F(DescriptionTest, TheCurrentLanguageAgainPublishesNothing) {
  const std::size_t changesBefore = FrameLog().Count("OnFunctionChanged");
  // Passes whatever language is current instead of a fixed id, so the result doesn't depend on
  // what an earlier test selected.
  Core().Callback_SetLanguage(CLanguageSupportImpl::Instance().CurrentLanguage());
  EXPECT_EQ(FrameLog().Count("OnFunctionChanged"), changesBefore);
}

TEST_F(DescriptionTest, ClassIdAndFunctionOne) {
  CLSID classId{};
  ASSERT_EQ(dtm_->GetClassID(&classId), S_OK);
  EXPECT_EQ(classId.ToString(), u"{39E53A6C-E36F-4192-8B98-74708957E255}");
  std::u16string reply;
  // Starts as true so that the false expected after function 1 proves that the call wrote it.
  bool goesOn = true;
  EXPECT_FALSE(Core().Callback_InvokeFunction(2, u"i", reply, &goesOn));
  // Checked between the two calls, so a dialog opened by function 2 can't be mistaken for that of
  // function 1.
  EXPECT_EQ(FrameLog().Count("UserDialog"), 0u);
  EXPECT_TRUE(Core().Callback_InvokeFunction(1, u"i", reply, &goesOn));
  EXPECT_FALSE(goesOn);
  const auto dialogs = FrameLog().CallsOf("UserDialog");
  ASSERT_EQ(dialogs.size(), 1u);
  xml::Document message;
  // The dialog's second argument must be well-formed XML, not merely contain the expected words.
  ASSERT_TRUE(message.LoadXml(dialogs[0].args[1]));
  EXPECT_NE(dialogs[0].args[1].find(u"Function was executed synchronously."), std::u16string::npos);
  EXPECT_NE(dialogs[0].args[1].find(u"DTM"), std::u16string::npos);
}

}  // namespace
}  // namespace krn40::test
