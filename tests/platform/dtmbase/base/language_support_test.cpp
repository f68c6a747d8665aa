// The library's language support: the localization document's translations for a language.
#include "dtmbase/language_support.h"

#include <gtest/gtest.h>

#include "com/errors.h"
#include "test_core.h"

namespace krn::test {
namespace {

// The singleton lives as long as the process, so the fixture resets it both before and after a
// test. The first test relies on this when it expects an empty current language, and later tests
// in the same process find no translations left behind.
class LanguageSupport : public ::testing::Test {
 protected:
  void SetUp() override { support_.ResetForTests(); }
  void TearDown() override { support_.ResetForTests(); }
  CLanguageSupportImpl& support_ = CLanguageSupportImpl::Instance();
};

TEST_F(LanguageSupport, TakesTheTranslationsOfTheLanguagesCodeAndMakesItCurrent) {
  EXPECT_EQ(support_.CurrentLanguage(), u"");
  support_.SetLanguageFromString(kLocalization, u"1031", false);
  EXPECT_EQ(support_.CurrentLanguage(), u"1031");
  EXPECT_EQ(support_.Translate(u"FunctionName1"), u"Test (de)");
  // A key without a translation comes back unchanged, so a caller gets a readable text and no
  // failure.
  EXPECT_EQ(support_.Translate(u"NoSuchKey"), u"NoSuchKey");
}

TEST_F(LanguageSupport, AnUnknownLanguageOrABrokenDocumentRaisesAndChangesNothing) {
  // The good load gives the failing ones a state to damage: 1033 and its texts must outlast both
  // an unlisted language and a document that does not parse.
  support_.SetLanguageFromString(kLocalization, u"1033", false);
  EXPECT_THROW(support_.SetLanguageFromString(kLocalization, u"1036", false), CBaseException);
  EXPECT_THROW(support_.SetLanguageFromString(u"<localization", u"1031", false), CBaseException);
  EXPECT_EQ(support_.CurrentLanguage(), u"1033");
  EXPECT_EQ(support_.Translate(u"FunctionName1"), u"Test (en)");
}

TEST_F(LanguageSupport, WithoutAppendTheEarlierTranslationsAreDropped) {
  support_.SetLanguageFromString(kLocalization, u"1033", false);
  support_.SetLanguageFromString(
      u"<localization><metadata><languages><language lcid='1031' code='de'/></languages></metadata>"
      u"<descriptions><string key='Other'><locale "
      u"code='de'>Andere</locale></string></descriptions></localization>",
      u"1031", false);
  // The second document holds only Other, so this key now falls back to itself.
  EXPECT_EQ(support_.Translate(u"FunctionName1"), u"FunctionName1");
  EXPECT_EQ(support_.Translate(u"Other"), u"Andere");
}

}  // namespace
}  // namespace krn::test
