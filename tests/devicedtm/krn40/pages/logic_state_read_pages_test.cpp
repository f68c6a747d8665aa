// Read pages 47-57 against the simulated KRN40-P: the device sees each page's slot-30 reads in
// order, and the control gets the read code x 100 with one element per read, carrying the slave's
// bytes under the page's own tags.
#include <gtest/gtest.h>

#include "com/text.h"
#include "page_fixture.h"

namespace krn40::pages::test {
namespace {

struct TaggedRead {
  std::int32_t index;  // in slot 30
  std::u16string tag;
};

struct LogicReadCase {
  std::int32_t code;
  std::vector<TaggedRead> reads;  // in read order, which is also the reply order
};

std::vector<TaggedRead> LogicLines(std::int32_t first) {
  std::vector<TaggedRead> lines;
  for (std::int32_t n = first; n < first + 10; ++n)
    lines.push_back({101 + n, u"Logic" + com::FormatDecimal(n)});
  return lines;
}

std::vector<TaggedRead> State(std::int32_t pst) {
  return {{pst, u"Pst"}, {pst + 1, u"Cta"}, {pst + 2, u"Out"}};
}

std::vector<LogicReadCase> Cases() {
  return {
      {47, LogicLines(21)},
      {48, LogicLines(31)},
      {49, LogicLines(41)},
      {50, LogicLines(51)},
      {51, {{162, u"LogicCheck"}, {165, u"ChangeOption"}, {163, u"ErrorLine"}, {164, u"ErrorCode"}}},
      {52, State(85)},
      {53, State(88)},
      {54, State(91)},
      {55, State(94)},
      {56, State(97)},
      {57, {{100, u"RsOut"}, {101, u"SrOut"}}},
  };
}

class LogicStateReadPages : public PageTest {};

TEST_F(LogicStateReadPages, EachPageReadsItsParametersInOrderAndAnswersThemUnderItsTags) {
  for (const LogicReadCase& page : Cases()) {
    // The request's attributes do not matter to these pages.
    for (const std::u16string& attribute : {std::u16string(u"None"), std::u16string(u"2")}) {
      SCOPED_TRACE("read " + std::to_string(page.code) + " attribute '" + Narrow(attribute) + "'");
      const auto [code, document] = ReadCommand(com::FormatDecimal(page.code), {attribute});

      std::vector<sim::AccessRecord> reads;
      std::vector<TagValue> elements;
      for (const TaggedRead& read : page.reads) {
        const std::u16string value = SlaveValue(30, read.index);
        reads.push_back({sim::AccessKind::Read, kAddress, 30, static_cast<std::uint8_t>(read.index),
                         com::HexToBytes(value).value_or(com::Bytes{}), sim::BusStatus::Ok});
        elements.push_back({read.tag, value});
      }
      EXPECT_EQ(TakeAccesses(), reads);
      EXPECT_EQ(code, page.code * 100);
      EXPECT_EQ(ReplyElements(document), elements);
    }
  }
}

TEST_F(LogicStateReadPages, AFailedReadEmptiesItsElementAndTheLaterReadsStillRun) {
  // The device reports no error line: the check page still answers all four elements.
  sim::CSimulatedSlave slave(0);
  for (const auto& [index, value] : {std::pair{162, u"11"}, {165, u"22"}, {164, u"44"}})
    slave.SetParameter(30, static_cast<std::uint8_t>(index), *com::HexToBytes(value));
  bus_.Plug(kAddress, std::move(slave));
  const auto [code, document] = ReadCommand(u"51");
  EXPECT_EQ(code, 5100);
  EXPECT_EQ(
      ReplyElements(document),
      (std::vector<TagValue>{
          {u"LogicCheck", u"11"}, {u"ChangeOption", u"22"}, {u"ErrorLine", u""}, {u"ErrorCode", u"44"}}));
  EXPECT_EQ(TakeAccesses().size(), 4u);
}

TEST_F(LogicStateReadPages, WithTheConnectionLostNoPageReadsAndTheReplyIsEmpty) {
  dtm_->Channel().AbortConnections();
  for (const LogicReadCase& page : Cases())
    EXPECT_EQ(ReadCommand(com::FormatDecimal(page.code)), (Update{0, u""}));
  EXPECT_TRUE(TakeAccesses().empty());
}

}  // namespace
}  // namespace krn40::pages::test
