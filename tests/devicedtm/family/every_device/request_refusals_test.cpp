// A page request the page cannot run as given is refused at once, with nothing read or written: a block
// selector that names no slot of its page, a write value beyond the attributes its page takes, and a
// read by names that name no parameter. A block typed with leading zeros or blanks names its slot.
#include <algorithm>
#include <string>
#include <vector>

#include "com/errors.h"
#include "com/text.h"
#include "devicedtm/family/page_set.h"
#include "dtmbase/logger.h"
#include "every_device/any_device.h"
#include "support/device_dtm_helpers.h"

namespace family::test {
namespace {

class PageRequestRefusals : public EveryDevice {
 protected:
  // The request values of a page's selector with `text` in its attribute, "None" elsewhere.
  std::vector<std::u16string> SelectorValues(const pages::Selector& selector, const std::u16string& text,
                                             std::size_t count) {
    std::vector<std::u16string> values(count, u"None");
    values.at(static_cast<std::size_t>(selector.attribute) - 1) = text;
    return values;
  }

  // Whether a warning since the last ClearEntries holds `part`.
  static bool Warned(const std::u16string& part) {
    const auto warnings = Logged(LOG_LEVEL_WARNING);
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::u16string& entry) { return entry.find(part) != std::u16string::npos; });
  }

  // The accesses a read made once the DTM answered it; the log starts empty again.
  std::vector<sim::AccessRecord> ReadAccesses(const std::u16string& code,
                                              const std::vector<std::u16string>& values) {
    const std::size_t before = Replies().size();
    EXPECT_EQ(Read(code, values), S_OK);
    EXPECT_TRUE(krn::test::WaitUntil([&] { return Replies().size() > before; }));
    auto accesses = bus_.AccessLog(kAddress);
    bus_.ClearAccessLogs();
    return accesses;
  }

  static std::u16string Slots(const pages::Selector& selector) {
    return u"it takes slots " + com::FormatDecimal(selector.first) + u" to " +
           com::FormatDecimal(selector.last) + u" (None: slot " + com::FormatDecimal(selector.first) + u")";
  }
};

// Texts that name no slot of the page: beyond its blocks, before them, no number, a sign.
std::vector<std::u16string> NoSlotOf(const pages::Selector& selector) {
  return {com::FormatDecimal(selector.last + 1), com::FormatDecimal(selector.first - 1), u"x",
          u"+" + com::FormatDecimal(selector.first), u"1.0"};
}

TEST_P(PageRequestRefusals, ABlockSelectorThatNamesNoSlotOfItsPageIsRefusedWithNothingOnTheBus) {
  Connect();
  std::vector<std::pair<std::int32_t, bool>> selecting;  // (code, write) of every page that names its block
  for (const auto& [code, page] : Core().Pages().reads)
    if (page.selector.attribute != 0) selecting.emplace_back(code, false);
  for (const auto& [code, page] : Core().Pages().writes)
    if (page.selector.attribute != 0) selecting.emplace_back(code, true);
  if (selecting.empty()) GTEST_SKIP() << "no page of the device names its block";
  for (const auto& [code, write] : selecting) {
    const pages::Selector& selector =
        write ? Core().Pages().FindWrite(code)->selector : Core().Pages().FindRead(code)->selector;
    for (const std::u16string& text : NoSlotOf(selector)) {
      SCOPED_TRACE((write ? "write " : "read ") + std::to_string(code) + " '" + Narrow(text) + "'");
      CLogger::Instance().ClearEntries();
      const std::u16string codeText = com::FormatDecimal(code);
      EXPECT_EQ(write ? Write(codeText, SelectorValues(selector, text, Identity().writeRequestValues))
                      : Read(codeText, SelectorValues(selector, text, Identity().readRequestValues)),
                E_INVALIDARG);
      Replies();
      EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
      EXPECT_TRUE(
          Warned(u"names no block: " + Slots(selector) + (write ? u"; nothing written" : u"; nothing read")));
    }
  }
}

// "02", " 2" and "2 " read block 2 as "2" does; "None" and a blank text read the page's first block.
TEST_P(PageRequestRefusals, ABlockWithLeadingZerosOrBlanksNamesItsSlot) {
  Connect();
  std::size_t pagesSeen = 0;
  for (const auto& [code, page] : Core().Pages().reads) {
    if (page.selector.attribute == 0) continue;
    ++pagesSeen;
    const std::u16string codeText = com::FormatDecimal(code);
    const auto& selector = page.selector;  // a lambda may not capture a structured binding in clang 14
    const auto readWith = [&](const std::u16string& text) {
      return ReadAccesses(codeText, SelectorValues(selector, text, Identity().readRequestValues));
    };
    const std::u16string last = com::FormatDecimal(page.selector.last);
    const auto lastBlock = readWith(last);
    ASSERT_FALSE(lastBlock.empty()) << "read " << code;
    for (const std::u16string& text : {u"0" + last, u"00" + last, u" " + last, last + u" "})
      EXPECT_EQ(readWith(text), lastBlock) << "read " << code << " '" << Narrow(text) << "'";
    const auto firstBlock = readWith(com::FormatDecimal(page.selector.first));
    for (const std::u16string& text : {std::u16string(u"None"), std::u16string(), std::u16string(u" ")})
      EXPECT_EQ(readWith(text), firstBlock) << "read " << code << " '" << Narrow(text) << "'";
  }
  if (pagesSeen == 0) GTEST_SKIP() << "no page of the device names its block";
}

// A value the page would drop unseen: the write is refused whole, and nothing reaches the device.
TEST_P(PageRequestRefusals, AWriteGivingAValueBeyondItsPageIsRefusedWhole) {
  Connect();
  for (const auto& [code, page] : Core().Pages().writes) {
    int taken = page.selector.attribute;
    for (const pages::WriteValue& write : page.writes)
      taken = std::max({taken, write.attribute, write.when.attribute});
    if (static_cast<std::size_t>(taken) >= Identity().writeRequestValues) continue;
    SCOPED_TRACE("write " + std::to_string(code));
    std::vector<std::u16string> values(Identity().writeRequestValues, u"None");
    if (page.selector.attribute != 0)
      values[page.selector.attribute - 1] = com::FormatDecimal(page.selector.first);
    values[static_cast<std::size_t>(taken)] = u"00";
    CLogger::Instance().ClearEntries();
    EXPECT_EQ(Write(com::FormatDecimal(code), values), E_INVALIDARG);
    Replies();
    EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
    EXPECT_TRUE(
        Warned(u"the request gives Attribute" + com::FormatDecimal(taken + 1) + u"; nothing written"));
  }
}

// The parameter-value read by block and parameter name: names that match nothing are refused.
TEST_P(PageRequestRefusals, AReadByNamesThatNameNoParameterIsRefused) {
  Connect();
  if (Core().Pages().requestReads.empty()) GTEST_SKIP() << "no page of the device reads by names";
  for (const auto& [code, page] : Core().Pages().requestReads) {
    for (const std::vector<std::u16string>& names :
         {std::vector<std::u16string>{u"x", u"y"}, std::vector<std::u16string>{u"None", u"None"}}) {
      SCOPED_TRACE("read " + std::to_string(code) + " '" + Narrow(names[0]) + "'");
      CLogger::Instance().ClearEntries();
      EXPECT_EQ(Read(com::FormatDecimal(code), names), E_INVALIDARG);
      Replies();
      EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
      EXPECT_TRUE(Warned(u"Attribute1 '" + names[0] + u"' and Attribute2 '" + names[1] +
                         u"' name no parameter of the device; nothing read"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, PageRequestRefusals, testing::ValuesIn(FamilyDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace family::test
