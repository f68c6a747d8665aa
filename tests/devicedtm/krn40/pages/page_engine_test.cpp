// The page engine on rows of the shapes the write pages need (a mode-dependent value, "None"
// skipped, a selector in a late attribute, a value refused by the device layer) and the read
// reply's all-or-nothing rule, run on the DTM's own device connection.
#include "devicedtm/family/page_engine.h"

#include <gtest/gtest.h>

#include "com/text.h"
#include "devicedtm/krn40/pages/read_pages.h"
#include "dtmbase/logger.h"
#include "page_fixture.h"
#include "xml/dom.h"

namespace krn40::pages::test {
namespace {

// One write as the simulated bus logged it, with the bytes as hex text. The defaulted equality
// lets a test compare whole lists, so a missing, extra or reordered write fails as well as a wrong
// value.
struct Written {
  int slot, index;
  std::u16string value;
  bool operator==(const Written&) const = default;
};

// Runs page rows directly through RunWrite and RunRead on a connected instance, so no request
// document and no control reply are involved. What a page did is seen only in the bus log and the
// logger.
class PageEngine : public PageTest {
 protected:
  // Draining the log through TakeAccesses gives each call just its own writes, which lets one test
  // run several pages in a row. A read in the log fails the kind check.
  std::vector<Written> RunWritePage(const WritePage& page, const std::vector<std::u16string>& attributes) {
    RunWrite(page, dtm_->Core().PAUtilities(), attributes, u"KRN40_1");
    std::vector<Written> written;
    for (const auto& record : TakeAccesses()) {
      EXPECT_EQ(record.kind, sim::AccessKind::Write);
      written.push_back({record.slot, record.index, com::BytesToHex(record.bytes)});
    }
    return written;
  }
};

// Target mode first, then the one value the mode text names.
const WritePage kModeDependent{
    .code = 19,
    .handler = "WriteDOModeBlock",
    .selector = {1, 6, 13},
    .skipNone = false,
    .writes = {
        {{S, 21}, 2, {}}, {{S, 26}, 3, {2, u"10"}}, {{S, 25}, 4, {2, u"08"}}, {{S, 30}, 5, {2, u"02"}}}};

TEST_F(PageEngine, AModeDependentRowWritesTheTargetAndOnlyTheValueItsModeNames) {
  // Attribute 1 picks slot 7 for S and attribute 2 goes to index 21. Its text "10" also meets the
  // condition on index 26, which takes attribute 3 (0011); the rows waiting for "08" and "02" stay
  // out.
  EXPECT_EQ(RunWritePage(kModeDependent, {u"7", u"10", u"0011", u"0022", u"0033"}),
            (std::vector<Written>{{7, 21, u"10"}, {7, 26, u"0011"}}));
  EXPECT_EQ(RunWritePage(kModeDependent, {u"13", u"08", u"0011", u"0022", u"0033"}),
            (std::vector<Written>{{13, 21, u"08"}, {13, 25, u"0022"}}));
  // "80" meets none of the three conditions, so the target is the only write and attributes 3 to 5
  // go unused.
  EXPECT_EQ(RunWritePage(kModeDependent, {u"06", u"80", u"0011", u"0022", u"0033"}),
            (std::vector<Written>{{6, 21, u"80"}}));
  // The value written by the second run, with mode "08", is also held by the slave, not just
  // logged.
  EXPECT_EQ(bus_.Value(kAddress, 13, 25), com::HexToBytes(u"0022"));
}

// The selector reads attribute 3, so "2" puts both writes in slot 2. Index 21 goes first although
// its value comes from attribute 2, because the order of the rows decides and not that of the
// attributes.
TEST_F(PageEngine, ASelectorInALateAttributeAndValuesInAnotherOrderKeepTheRowsOrder) {
  const WritePage page{.code = 6,
                       .handler = "WriteAIModeBlock",
                       .selector = {3, 1, 8},
                       .skipNone = false,
                       .writes = {{{S, 21}, 2, {}}, {{S, 26}, 1, {}}}};
  EXPECT_EQ(RunWritePage(page, {u"4120000080", u"08", u"2"}),
            (std::vector<Written>{{2, 21, u"08"}, {2, 26, u"4120000080"}}));
}

// "None" is skipped only where the page says so; elsewhere it gives no value, and a page with a
// value it cannot send writes nothing at all, not even the values before it, and says why.
TEST_F(PageEngine, NoneIsSkippedOnlyWhereThePageSaysSoAndElseThePageWritesNothing) {
  // Both pages share these rows with a fixed slot and no selector, so skipNone is the only thing
  // that differs between them.
  const std::vector<WriteValue> writes{{{31, 24}, 1, {}}, {{31, 25}, 2, {}}};
  const WritePage skipping{
      .code = 23, .handler = "WriteLCDLine1", .selector = {}, .skipNone = true, .writes = writes};
  EXPECT_EQ(RunWritePage(skipping, {u"None", u"0A"}), (std::vector<Written>{{31, 25, u"0A"}}));

  // The logger is one shared instance; without clearing it, entries from connecting or earlier
  // pages would count in the size check below.
  CLogger::Instance().ClearEntries();
  const WritePage writing{
      .code = 23, .handler = "WriteLCDLine1", .selector = {}, .skipNone = false, .writes = writes};
  // Attribute 1 could be sent, yet it is not in the log either: the missing second value has to be
  // found before the first write goes out.
  EXPECT_EQ(RunWritePage(writing, {u"0B", u"None"}), (std::vector<Written>{}));
  const auto entries = CLogger::Instance().Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, LOG_LEVEL_ERROR);
  EXPECT_EQ(entries[0].text, u"WriteLCDLine1: nothing written");
  EXPECT_EQ(entries[0].detail, u"Attribute2 for (31, 25): no value is given");
}

// "99" lies above the range, "5" just below its first slot 6, and "x" is no number. The same
// refusal must name the attribute, the text and the slots allowed.
TEST_F(PageEngine, ASelectorNamingNoBlockWritesNothingAndNamesTheSlotsItTakes) {
  for (const std::u16string& text : {std::u16string(u"99"), std::u16string(u"5"), std::u16string(u"x")}) {
    CLogger::Instance().ClearEntries();
    EXPECT_TRUE(RunWritePage(kModeDependent, {text, u"10", u"0011"}).empty()) << Narrow(text);
    const auto entries = CLogger::Instance().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LOG_LEVEL_ERROR);
    EXPECT_EQ(entries[0].text, u"WriteDOModeBlock: nothing written");
    EXPECT_EQ(entries[0].detail,
              u"Attribute1 '" + text + u"' names no block: it takes slots 6 to 13 (None: slot 6)");
  }
  // With leading zeros the block is named as without.
  EXPECT_EQ(RunWritePage(kModeDependent, {u"07", u"10", u"0011"}),
            (std::vector<Written>{{7, 21, u"10"}, {7, 26, u"0011"}}));
}

// The selector and values are good here, so the lost connection is the only reason to refuse. One
// entry is expected for the page, not one per row.
TEST_F(PageEngine, AWritePageOnADisconnectedDeviceWritesNothingAndSaysSoOnce) {
  dtm_->Channel().AbortConnections();
  CLogger::Instance().ClearEntries();
  EXPECT_TRUE(RunWritePage(kModeDependent, {u"7", u"10", u"0011"}).empty());
  const auto entries = CLogger::Instance().Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, LOG_LEVEL_ERROR);
  EXPECT_EQ(entries[0].text, u"WriteDOModeBlock: nothing written");
}

// The reply starts as 7 and "preset", values page 28 would not produce, so any partial change to
// it shows.
TEST_F(PageEngine, AReadPageThatCannotBuildItsReplyLeavesCodeAndDocumentAsPreset) {
  const ReadPage* page = DevicePages().FindRead(28);
  ASSERT_NE(page, nullptr);
  family::PageReply reply{7, u"preset"};
  xml::Document::FailCreationForTests(true);
  RunRead(*page, dtm_->Core().PAUtilities(), {}, reply, u"KRN40_1");
  // The switch is static and acts on every document, so it must be off again before the second run
  // and before ReplyElements parses a reply.
  xml::Document::FailCreationForTests(false);
  EXPECT_EQ(reply.code, 7);
  EXPECT_EQ(reply.text, u"preset");
  TakeAccesses();

  RunRead(*page, dtm_->Core().PAUtilities(), {}, reply, u"KRN40_1");
  // 28 x 100, with the page's three elements: the same page and reply object work once documents
  // can be created again.
  EXPECT_EQ(reply.code, 2800);
  EXPECT_EQ(ReplyElements(reply.text).size(), 3u);
}

// Unlike a page command, RunRead itself sends no empty reply: it leaves what the caller put in, so
// the caller's preset decides what goes out.
TEST_F(PageEngine, AReadPageOnADisconnectedDeviceLeavesCodeAndDocumentAsPreset) {
  dtm_->Channel().AbortConnections();
  family::PageReply reply{7, u"preset"};
  RunRead(*DevicePages().FindRead(1), dtm_->Core().PAUtilities(), {}, reply, u"KRN40_1");
  EXPECT_EQ(reply.code, 7);
  EXPECT_EQ(reply.text, u"preset");
  EXPECT_TRUE(TakeAccesses().empty());
}

}  // namespace
}  // namespace krn40::pages::test
