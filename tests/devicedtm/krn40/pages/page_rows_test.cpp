// The page rows themselves: selector matching and the read table against the pages as the control
// expects them (handler names, selectors, read lists, reply lists).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <string>
#include <vector>

#include "com/text.h"
#include "devicedtm/krn40/pages/read_pages.h"
#include "read_page_cases.h"

namespace krn40::pages {
namespace {

struct SelectorCase {
  Selector selector;
  std::u16string text;
  std::int32_t slot;
};

// A block is its slot's decimal number, leading zeros and surrounding blanks allowed; "None" and a
// blank text leave it out (the first block); any other text names no block and is a problem (0 here).
TEST(PageSelector, MatchesTheDecimalNumberOfTheBlocksSlotOnly) {
  // "1 4" is refused although both digits could name something, "+2" because a sign is not
  // allowed, and lower-case "none" because the word is case-sensitive. The edges are covered too:
  // for kDISelector 29 is the last slot and 30 is refused.
  const SelectorCase cases[] = {
      {kAISelector, u"1", 1},    {kAISelector, u"2", 2},  {kAISelector, u"3", 3},    {kAISelector, u"4", 0},
      {kAISelector, u"02", 2},   {kAISelector, u" 3", 3}, {kAISelector, u"3 ", 3},   {kAISelector, u"", 1},
      {kAISelector, u"None", 1}, {kAISelector, u"  ", 1}, {kAISelector, u"+2", 0},   {kAISelector, u"0", 0},
      {kAOSelector, u"5", 5},    {kAOSelector, u"4", 4},  {kAOSelector, u"1", 0},    {kAOSelector, u"05", 5},
      {kDOSelector, u"13", 13},  {kDOSelector, u"06", 6}, {kDOSelector, u"14", 0},   {kDISelector, u"29", 29},
      {kDISelector, u"6", 0},    {kDISelector, u"30", 0}, {kDISelector, u"none", 0}, {kDISelector, u"1 4", 0},
  };
  for (const auto& c : cases) {
    const std::vector<std::u16string> attributes{c.text};
    const bool refused = SelectorProblem(c.selector, attributes).has_value();
    EXPECT_EQ(refused, c.slot == 0) << Narrow(c.text);
    // Zero marks a refused text and is no slot, so SelectSlot is asked only for texts that passed.
    if (c.slot != 0) {
      EXPECT_EQ(SelectSlot(c.selector, attributes), c.slot) << Narrow(c.text);
    }
  }
}

// The request has two attributes and the selector wants the third: MatchSlot finds nothing and
// SelectSlot falls back to the first slot, 1. Attributes count from 1, so {2, 1, 8} reads "5".
TEST(PageSelector, SelectorBeyondTheRequestCountsAsEmptyText) {
  const Selector third{3, 1, 8};
  const std::vector<std::u16string> attributes{u"2", u"5"};
  EXPECT_FALSE(MatchSlot(third, attributes).has_value());
  EXPECT_EQ(SelectSlot(third, attributes), 1);
  EXPECT_EQ(MatchSlot({2, 1, 8}, attributes), 5);
}

TEST(ReadPageTable, EveryCodeFrom1To46HasItsPageAsTheControlExpectsIt) {
  const auto cases = expected::ReadCases();
  std::vector<std::int32_t> codes;
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.code);
    codes.push_back(expected.code);
    const ReadPage* page = DevicePages().FindRead(expected.code);
    // Ends the test at once, since the lines below dereference the page.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->code, expected.code);
    EXPECT_EQ(page->handler, expected.handler);
    // A firstSlot of 0 means fixed slots and so no selector attribute; the other read pages all
    // take their block from attribute 1.
    EXPECT_EQ(page->selector.attribute, expected.firstSlot == 0 ? 0 : 1);
    EXPECT_EQ(page->selector.first, expected.firstSlot);
    EXPECT_EQ(page->selector.last, expected.lastSlot);

    ASSERT_EQ(page->reads.size(), expected.reads.size());
    for (std::size_t i = 0; i < expected.reads.size(); ++i) {
      // For selector pages this holds only while the page table marks the chosen slot with the
      // same value as expected::s.
      EXPECT_EQ(page->reads[i], (Address{expected.reads[i].slot, expected.reads[i].index})) << "read " << i;
    }
    ASSERT_EQ(page->reply.size(), expected.reply.size());
    for (std::size_t i = 0; i < expected.reply.size(); ++i) {
      const auto& element = page->reply[i];
      EXPECT_EQ(element.tag, expected.reply[i].tag) << "element " << i;
      // A reply element names its read by position, so the position is checked before it is used
      // and then resolved to an address.
      ASSERT_LT(element.read, page->reads.size());
      EXPECT_EQ(page->reads[element.read],
                (Address{expected.reply[i].from.slot, expected.reply[i].from.index}))
          << Narrow(element.tag);
    }
  }
  // The cases are not listed by code. Once sorted, comparing them with 1 to 46 finds a missing
  // code as well as a double one.
  std::sort(codes.begin(), codes.end());
  std::vector<std::int32_t> all(46);
  std::iota(all.begin(), all.end(), 1);
  EXPECT_EQ(codes, all);
}

// 58 is the first code past the last read page; 47 to 57 are left out because they do have pages.
TEST(ReadPageTable, CodesOutsideTheReadPagesHaveNoPage) {
  for (std::int32_t code : {0, -1, 58, 90, 91, 100, INT32_MIN, INT32_MAX})
    EXPECT_EQ(DevicePages().FindRead(code), nullptr) << code;
}

}  // namespace
}  // namespace krn40::pages
