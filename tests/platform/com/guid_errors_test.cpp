// GUID parsing and formatting; the base library's error texts.
#include <gtest/gtest.h>

#include <set>

#include "com/errors.h"
#include "com/guid.h"
#include "com/text.h"

namespace com {
namespace {

TEST(Guid, ParsesBothFormsAndRoundTrips) {
  // The constexpr makes MakeGuid run at compile time, so the expected value comes from a different
  // path than the Parse calls checked against it.
  constexpr GUID krn40 = MakeGuid("39E53A6C-E36F-4192-8B98-74708957E255");
  EXPECT_EQ(GUID::Parse(u"{39E53A6C-E36F-4192-8B98-74708957E255}"), krn40);
  // Lower-case digits parse to the same value, while ToString writes upper case, so a round trip
  // keeps the value but not the spelling.
  EXPECT_EQ(GUID::Parse(u"39e53a6c-e36f-4192-8b98-74708957e255"), krn40);
  EXPECT_EQ(krn40.ToString(), u"{39E53A6C-E36F-4192-8B98-74708957E255}");
  EXPECT_EQ(krn40.ToString(false), u"39E53A6C-E36F-4192-8B98-74708957E255");
  EXPECT_EQ(krn40.data1, 0x39E53A6Cu);
  // The last array byte comes from the last two digits of the text, 55, just as data1 is the first
  // eight digits read as one number.
  EXPECT_EQ(krn40.data4[7], 0x55);
  for (int i = 0; i < 20; ++i) {
    const GUID g = GUID::New();
    EXPECT_EQ(GUID::Parse(g.ToString()), g);
    EXPECT_EQ(GUID::Parse(g.ToString(false)), g);
  }
}

TEST(Guid, RefusesMalformedText) {
  // Several entries keep the right length of 36 characters, such as those with a shifted dash, a
  // lost dash or a trailing space, so a length check alone could not refuse them.
  const std::u16string bad[] = {
      u"",
      u"{39E53A6C-E36F-4192-8B98-74708957E255",  // brace missing
      u"39E53A6C-E36F-4192-8B98-74708957E255}",
      u"(39E53A6C-E36F-4192-8B98-74708957E255)",
      u"39E53A6C-E36F-4192-8B98-74708957E25",    // short
      u"39E53A6C-E36F-4192-8B98-74708957E2555",  // long
      u"39E53A6CE-36F-4192-8B98-74708957E255",   // dash misplaced
      u"39E53A6C-E36F-4192-8B9874708957E2555",
      u"39E53A6G-E36F-4192-8B98-74708957E255",  // non-hex
      u"39E53A6C-E36F-4192-8B98-74708957E25 ",
      u"{39E53A6C-E36F-4192-8B98-74708957E255}x",
  };
  for (const auto& text : bad) EXPECT_FALSE(GUID::Parse(text).has_value()) << Narrow(text);
}

TEST(Guid, NewIsRandomVersion4) {
  std::set<GUID> seen;
  for (int i = 0; i < 100; ++i) {
    const GUID g = GUID::New();
    // The version is the top four bits of data3, so a value such as 0x4A1B shifted by 12 leaves 4.
    EXPECT_EQ(g.data3 >> 12, 4);
    // The two top bits of this byte hold the variant and must be binary 10, whatever the random
    // lower six bits are.
    EXPECT_EQ(g.data4[0] & 0xC0, 0x80);
    seen.insert(g);
  }
  // The set drops duplicates, so a size of 100 means that no two calls gave the same GUID.
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_TRUE(GUID_NULL.IsNull());
  EXPECT_FALSE(GUID::New().IsNull());
}

TEST(BaseErrors, TextsOfTheCodes) {
  const std::pair<std::uint16_t, std::u16string> table[] = {
      {522, u"Stream error"},
      {525, u"Operation rejected by the state machine"},
      {526, u"Invalid XML format"},
      {528, u"Class is not initialized"},
      {538, u"Busy"},
      {545, u"Missing attribute in XML"},
      {558, u"Invalid XPath"},
      {563, u"FDT communication error"},
      {564, u"DPV1 error code"},
      {568, u"No response available"},
      {575, u"Device type not supported"},
      {65535, u"Unknown error"},
  };
  for (const auto& [code, text] : table) EXPECT_EQ(BaseErrorText(code), text) << code;
}

TEST(BaseErrors, ExceptionCarriesCodeTextAndLocation) {
  try {
    THROW_BASE_EXCEPTION(ERR_STATE_MACHINE, u"Reload in state Zombie not allowed!");
    FAIL() << "no exception";
  } catch (const CBaseException& e) {
    EXPECT_EQ(e.GetErrorCode(), 525);
    // The message is the fixed text that belongs to the code, and the description is the text
    // given at the throw.
    EXPECT_EQ(e.GetMessage(), u"Operation rejected by the state machine");
    EXPECT_EQ(e.GetDescription(), u"Reload in state Zombie not allowed!");
    // Only the file name is searched for, because the directory in front of it depends on how the
    // build names its sources.
    EXPECT_NE(e.GetLocation().file.find("guid_errors_test.cpp"), std::string::npos);
    EXPECT_GT(e.GetLocation().line, 0);
    EXPECT_NE(e.LocationText().find("(" + std::to_string(e.GetLocation().line) + ") "), std::string::npos);
  }
}

}  // namespace
}  // namespace com
