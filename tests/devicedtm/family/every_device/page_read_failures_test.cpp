// A page read that fails on every device: the control still gets its reply with the failed
// parameter's element empty, and the log names the parameter and why (the device's error, no answer,
// or an answer of another length than the parameter's).
#include <algorithm>
#include <functional>

#include "com/text.h"
#include "dtmbase/logger.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"

namespace family::test {
namespace {

class PageReadFailures : public EveryDevice {
 protected:
  // The elements of the reply to the page that reads data-set row 1.
  std::vector<krn::test::TagValue> ReadFirstVariablePage() {
    const std::size_t before = Replies().size();
    EXPECT_EQ(Read(com::FormatDecimal(GetParam().firstVariablePage)), S_OK);
    EXPECT_TRUE(krn::test::WaitUntil([&] { return Replies().size() > before; }));
    const auto replies = Replies();
    if (replies.size() <= before) return {};
    EXPECT_EQ(replies.back().first, GetParam().firstVariablePage * 100);
    return krn::test::ReplyElements(replies.back().second);
  }
};

TEST_P(PageReadFailures, AFailedReadGoesOutEmptyAndTheLogNamesTheParameterAndWhy) {
  Connect();
  const std::vector<krn::test::TagValue> sound = ReadFirstVariablePage();
  ASSERT_FALSE(sound.empty());
  const Dpv1Address address = *Table()[1].address;
  const std::size_t bytes = Table()[1].bytes;
  // "<handler>: reading <reply tag> (slot, index) failed | <reason>"
  const std::u16string where =
      u" (" + com::FormatDecimal(address.slot) + u", " + com::FormatDecimal(address.index) + u") failed | ";
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::u16string reason;  // empty: any reason
  };
  const Case cases[] = {
      {"error answer", [&] { bus_.FailParameter(kAddress, address.slot, address.index); },
       u"The device refused the access: DP-V1 error 0xA0 (read error), errorCode '80A000'"},
      {"longer answer",
       [&] { bus_.AnswerParameterWith(kAddress, address.slot, address.index, com::Bytes(bytes + 1, 0x01)); },
       u"the device answered " + com::FormatDecimal(static_cast<std::int64_t>(bytes + 1)) +
           u" bytes where the parameter has " + com::FormatDecimal(static_cast<std::int64_t>(bytes))},
      {"no answer", [&] { bus_.VanishAfter(kAddress, 0); }, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fault();
    CLogger::Instance().ClearEntries();
    const std::vector<krn::test::TagValue> elements = ReadFirstVariablePage();
    ASSERT_EQ(elements.size(), sound.size());
    const auto errors = Logged();
    ASSERT_FALSE(errors.empty());
    const auto named = std::find_if(errors.begin(), errors.end(), [&](const std::u16string& error) {
      const std::size_t at = error.find(where);
      return error.find(u": reading ") < at && at != std::u16string::npos && at + where.size() < error.size();
    });
    ASSERT_NE(named, errors.end()) << Narrow(errors.front());
    if (!c.reason.empty()) {
      EXPECT_TRUE(named->ends_with(where + c.reason)) << Narrow(*named);
    }
    // The failed element goes out empty, the others as read.
    std::size_t empty = 0;
    for (std::size_t n = 0; n < elements.size(); ++n) {
      EXPECT_EQ(elements[n].tag, sound[n].tag);
      if (elements[n].value.empty() && !sound[n].value.empty()) {
        ++empty;
        // The log names the parameter by the tag the control knows it by.
        if (c.name != std::string("no answer")) {
          EXPECT_NE(named->find(u": reading " + elements[n].tag + where), std::u16string::npos)
              << Narrow(*named);
        }
      } else if (c.name != std::string("no answer")) {
        EXPECT_EQ(elements[n], sound[n]);
      }
    }
    EXPECT_GE(empty, 1u);
    bus_.ClearInjection(kAddress);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, PageReadFailures, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
