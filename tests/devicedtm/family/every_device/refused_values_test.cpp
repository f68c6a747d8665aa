// A value every device refuses is quoted by its start and its length, however long it is, in the
// warning of a refused offline save and in the error of a page write that cannot send it.
#include "com/text.h"
#include "dtmbase/logger.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"

namespace family::test {
namespace {

using RefusedValues = EveryDevice;

constexpr std::size_t kHuge = 10000;

// The value as a message quotes it: its first 80 characters and its length.
std::u16string QuotedHuge(char16_t c) {
  return u"'" + std::u16string(80, c) + u"...' (10000 characters)";
}

TEST_P(RefusedValues, AHugeValueIsQuotedByItsStartAndLength) {
  // The offline save: refused whole, the warning quoting each refused value.
  CLogger::Instance().ClearEntries();
  std::vector<std::u16string> values(Identity().offlineSaveValues, u"None");
  values[0] = std::u16string(kHuge, u'A');
  values[1] = std::u16string(kHuge, u'X');
  EXPECT_EQ(Write(u"92", values), E_INVALIDARG);
  const auto warnings = Logged(LOG_LEVEL_WARNING);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(Table()[1].name + u": the value " + QuotedHuge(u'A') + u" has 5000 bytes"),
            std::u16string::npos)
      << Narrow(warnings[0].substr(0, 400));
  EXPECT_NE(warnings[0].find(Table()[2].name + u": the value " + QuotedHuge(u'X') + u" is not hexadecimal"),
            std::u16string::npos)
      << Narrow(warnings[0].substr(0, 400));
  EXPECT_LT(warnings[0].size(), 1000u);

  // The tag page: the value is not sent, and the error says why.
  Connect();
  CLogger::Instance().ClearEntries();
  EXPECT_EQ(Write(u"1", {std::u16string(kHuge, u'X')}), S_OK);
  ASSERT_TRUE(krn::test::WaitUntil([] { return !Logged(LOG_LEVEL_ERROR).empty(); }));
  const auto errors = Logged(LOG_LEVEL_ERROR);
  EXPECT_NE(errors[0].find(u"the value " + QuotedHuge(u'X') + u" is not hexadecimal"), std::u16string::npos)
      << Narrow(errors[0].substr(0, 400));
  EXPECT_LT(errors[0].size(), 1000u);
  EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, RefusedValues, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
