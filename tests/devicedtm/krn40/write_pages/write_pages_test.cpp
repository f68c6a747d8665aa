// Every write page 1-46 (no 7) against the simulated KRN40-P, through the DTM's request entry: the
// device sees the page's writes in order carrying the request's texts, the control gets (0, ""),
// the read pages then show the new values; a value the page may not send ("None" where the page
// does not skip it, text that is not hex of whole bytes) keeps the whole page from the device and
// is logged as an error; a write the device refuses is logged with the page, slot and index.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "com/text.h"
#include "dtmbase/logger.h"
#include "page_fixture.h"
#include "simulator/profiles/krn40_profile.h"
#include "support/device_dtm_helpers.h"
#include "write_page_cases.h"

namespace krn40::pages::test {
namespace {

using expected::Write;
using expected::WriteCase;

const Update kEmptyReply{0, u""};

struct Request {
  std::u16string selector;  // the selector attribute's text
  std::int32_t slot;        // the block it must select; 0 on pages of fixed slots
};

// Every slot a selector page can name, also with leading zeros or blanks, and the texts that leave it
// out (the page's first block then).
std::vector<Request> Requests(const WriteCase& page) {
  const expected::Selector& selector = page.selector;
  if (selector.attribute == 0) return {{u"", 0}};
  std::vector<Request> requests;
  for (std::int32_t slot = selector.first; slot <= selector.last; ++slot)
    requests.push_back({com::FormatDecimal(slot), slot});
  const std::u16string last = com::FormatDecimal(selector.last);
  for (const std::u16string& named : {u"0" + last, u" " + last, last + u" "})
    requests.push_back({named, selector.last});
  for (const std::u16string& leftOut : {std::u16string(u"None"), std::u16string()})
    requests.push_back({leftOut, selector.first});
  return requests;
}

std::u16string Hex(unsigned value, int bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", 2 * bytes, value);
  return com::FromUtf8(text);
}

std::int32_t SlotOf(const Write& write, std::int32_t selected) {
  return write.slot == expected::s ? selected : write.slot;
}

std::u16string Failure(const WriteCase& page, std::int32_t slot, std::int32_t index) {
  return com::FromUtf8(page.handler) + u": writing (" + com::FormatDecimal(slot) + u", " +
         com::FormatDecimal(index) + u") failed";
}
// The error after a failed write when others of the page went through.
std::u16string WrittenInPart(const WriteCase& page) {
  return com::FromUtf8(page.handler) + u": written in part";
}
// The one error of a page that has a value it cannot send: nothing of it is written.
std::u16string NothingWritten(const WriteCase& page) {
  return com::FromUtf8(page.handler) + u": nothing written";
}

class WritePages : public PageTest {
 protected:
  // Twenty attributes: the selector where the page has one, a fresh hex value in every other
  // attribute the page takes, and "None" in the attributes beyond (a value there refuses the page).
  // A value the page writes has the length of its parameter in the block `slot` selects (the page's
  // first block when 0), as a control sends it.
  // `more` names writes the page makes beside its own list (the value a mode makes writable).
  std::vector<std::u16string> Attributes(const WriteCase& page, const std::u16string& selector,
                                         std::int32_t slot = 0, const std::vector<Write>& more = {}) {
    ++requests_;
    std::vector<std::u16string> attributes;
    for (int k = 1; k <= 20; ++k) {
      if (k == page.selector.attribute)
        attributes.push_back(selector);
      else if (k > page.taken)
        attributes.push_back(u"None");
      else
        attributes.push_back(Hex(static_cast<unsigned>(page.code), 1) + Hex(static_cast<unsigned>(k), 1) +
                             Hex(requests_, 2));
    }
    std::vector<Write> writes = page.writes;
    writes.insert(writes.end(), more.begin(), more.end());
    for (const Write& write : writes) {
      const auto value =
          bus_.Value(kAddress, static_cast<std::uint8_t>(SlotOf(write, slot ? slot : page.selector.first)),
                     static_cast<std::uint8_t>(write.index));
      if (!value || value->size() >= 4) {
        if (value)
          attributes[write.attribute - 1] = krn::test::FitHex(attributes[write.attribute - 1], value->size());
        continue;
      }
      // Shorter parameters: a number distinct within the request and from the last requests.
      unsigned number = requests_ * 20 + static_cast<unsigned>(write.attribute);
      // A mode the DO mode page answers with a further write (02, 08, 10) would make one the case
      // does not list.
      while (page.code == 19 && write.attribute == 2 &&
             ((number & 0xFF) == 0x02 || (number & 0xFF) == 0x08 || (number & 0xFF) == 0x10))
        ++number;
      attributes[write.attribute - 1] =
          Hex(number & ((1u << (8 * value->size())) - 1), static_cast<int>(value->size()));
    }
    return attributes;
  }

  // The write records the slave should have logged for these writes, in order.
  std::vector<sim::AccessRecord> Records(const std::vector<Write>& writes, std::int32_t slot,
                                         const std::vector<std::u16string>& attributes) {
    std::vector<sim::AccessRecord> records;
    for (const Write& write : writes) {
      const auto at = static_cast<std::uint8_t>(SlotOf(write, slot));
      const auto index = static_cast<std::uint8_t>(write.index);
      const auto present = bus_.Value(kAddress, at, index);
      const com::Bytes bytes = com::HexToBytes(attributes[write.attribute - 1]).value_or(com::Bytes{});
      records.push_back({sim::AccessKind::Write, kAddress, at, index, bytes,
                         !present                          ? sim::BusStatus::UnknownParameter
                         : present->size() != bytes.size() ? sim::BusStatus::WrongLength
                                                           : sim::BusStatus::Ok});
    }
    return records;
  }

  // The texts of the error entries logged since the last call.
  static std::vector<std::u16string> TakeErrors() {
    std::vector<std::u16string> errors;
    for (const LogEntry& entry : CLogger::Instance().Entries())
      if (entry.level == LOG_LEVEL_ERROR) errors.push_back(entry.text);
    CLogger::Instance().ClearEntries();
    return errors;
  }

  // Each value the page wrote, as the read pages answer it under its tag.
  void ExpectShown(const WriteCase& page, const Request& request,
                   const std::vector<std::u16string>& attributes) {
    std::map<std::int32_t, std::vector<TagValue>> replies;
    for (const expected::Shown& shown : page.shown) {
      if (!replies.contains(shown.readCode)) {
        const auto [code, document] = ReadCommand(com::FormatDecimal(shown.readCode), {request.selector});
        EXPECT_EQ(code, shown.readCode * 100);
        replies[shown.readCode] = ReplyElements(document);
      }
      const auto& elements = replies[shown.readCode];
      const auto found = std::find_if(elements.begin(), elements.end(),
                                      [&](const TagValue& element) { return element.tag == shown.tag; });
      ASSERT_NE(found, elements.end()) << "read " << shown.readCode << " has no " << Narrow(shown.tag);
      EXPECT_EQ(found->value, attributes[shown.attribute - 1])
          << "read " << shown.readCode << " " << Narrow(shown.tag);
    }
    TakeAccesses();
  }

  void SetUp() override {
    PageTest::SetUp();
    TakeErrors();
  }

 private:
  unsigned requests_ = 0;
};

TEST_F(WritePages, EachPageWritesTheRequestValuesInOrderAndTheReadPagesShowThem) {
  std::vector<std::int32_t> codes;
  for (const WriteCase& page : expected::WriteCases()) {
    codes.push_back(page.code);
    for (const Request& request : Requests(page)) {
      SCOPED_TRACE("write " + std::to_string(page.code) + " selector '" + Narrow(request.selector) + "'");
      const auto attributes = Attributes(page, request.selector, request.slot);
      const auto records = Records(page.writes, request.slot, attributes);
      EXPECT_EQ(WriteCommand(com::FormatDecimal(page.code), attributes), kEmptyReply);
      EXPECT_EQ(TakeAccesses(), records);

      // Only a parameter the device lacks fails here (write 6 on the AO blocks, which have no index
      // 26); it is logged, the page goes on, and it says that it was written in part.
      std::vector<std::u16string> failures;
      bool written = false;
      for (const auto& record : records) {
        if (record.status != sim::BusStatus::Ok) failures.push_back(Failure(page, record.slot, record.index));
        written = written || record.status == sim::BusStatus::Ok;
      }
      if (!failures.empty() && written) failures.push_back(WrittenInPart(page));
      EXPECT_EQ(TakeErrors(), failures);

      if (page.selector.shownUpTo == 0 || request.slot <= page.selector.shownUpTo)
        ExpectShown(page, request, attributes);
    }
  }
  std::sort(codes.begin(), codes.end());
  std::vector<std::int32_t> all;
  for (std::int32_t code = 1; code <= 46; ++code)
    if (code != 7) all.push_back(code);
  EXPECT_EQ(codes, all);
}

struct Refused {
  std::u16string text;  // put into the page's values
  bool everyOther;      // into every other value (the first included), else into all
  bool skippable;       // "None": a page that skips it neither sends nor logs it
};

// A value the page may not send keeps every value of the page from the device, the sound ones
// before it too, and the page says so once; "None" on a page that skips it is only left out.
TEST_F(WritePages, AValueThePageMayNotSendWritesNothingOfThePageUnlessThePageSkipsNone) {
  const Refused refusals[] = {{u"None", false, true},
                              {u"None", true, true},
                              {u"ABC", true, false},
                              {u"", false, false},
                              {u"0G", true, false}};
  for (const WriteCase& page : expected::WriteCases()) {
    for (const Refused& refused : refusals) {
      SCOPED_TRACE("write " + std::to_string(page.code) + " value '" + Narrow(refused.text) + "'");
      const std::u16string selector = com::FormatDecimal(page.selector.first);
      auto attributes = Attributes(page, selector);
      int value = 0;
      for (int k = 1; k <= page.taken; ++k)
        if (k != page.selector.attribute && (!refused.everyOther || value++ % 2 == 0))
          attributes[k - 1] = refused.text;

      std::vector<Write> sent;
      std::vector<std::u16string> failures;
      for (const Write& write : page.writes) {
        if (attributes[write.attribute - 1] != refused.text)
          sent.push_back(write);
        else if (!(refused.skippable && page.skipsNone))
          failures = {NothingWritten(page)};
      }
      if (!failures.empty()) sent.clear();
      const auto records = Records(sent, page.selector.first, attributes);
      EXPECT_EQ(WriteCommand(com::FormatDecimal(page.code), attributes), kEmptyReply);
      EXPECT_EQ(TakeAccesses(), records);
      EXPECT_EQ(TakeErrors(), failures);
    }
  }
}

// Write 19 writes the target mode, then the one value the requested mode makes writable. A mode
// text that is not one byte of hex (the mode's length) is not sent, and no value follows it.
TEST_F(WritePages, TheDOModePageWritesTheValueItsModeTextNames) {
  const struct {
    std::u16string mode;
    std::int32_t index;  // of the value written after the mode; 0: none
    int attribute;
    std::u16string tag;
  } modes[] = {{u"10", 26, 3, u"Out"}, {u"08", 25, 4, u"SP"}, {u"02", 30, 5, u"RCasIn"},
               {u"80", 0, 0, u""},     {u"0010", 0, 0, u""},  {u"8", 0, 0, u""}};
  const std::vector<WriteCase> cases = expected::WriteCases();
  const WriteCase& page =
      *std::find_if(cases.begin(), cases.end(), [](const WriteCase& c) { return c.code == 19; });
  for (const auto& mode : modes) {
    SCOPED_TRACE("mode '" + Narrow(mode.mode) + "'");
    const std::u16string before = SlaveValue(9, 21);
    std::vector<Write> more;
    if (mode.index != 0) more.push_back({expected::s, mode.index, mode.attribute});
    auto attributes = Attributes(page, u"9", 9, more);
    attributes[1] = mode.mode;
    const bool taken = mode.mode.size() == 2;  // the mode is one byte: "0010" is not sent either
    std::vector<Write> writes;
    if (taken) writes.push_back({expected::s, 21, 2});
    if (mode.index != 0) writes.push_back({expected::s, mode.index, mode.attribute});
    const auto records = Records(writes, 9, attributes);
    EXPECT_EQ(WriteCommand(u"19", attributes), kEmptyReply);
    EXPECT_EQ(TakeAccesses(), records);
    EXPECT_EQ(TakeErrors().size(), taken ? 0u : 1u);

    const auto shown = ReplyElements(ReadCommand(u"17", {u"9"}).second);
    TakeAccesses();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0], (TagValue{u"Target", taken ? mode.mode : before}));
    for (const TagValue& element : shown) {
      if (element.tag == mode.tag) {
        EXPECT_EQ(element.value, attributes[mode.attribute - 1]);
      }
    }
  }
}

// A write the device refuses is logged, the page goes on, and then says it was written in part.
TEST_F(WritePages, AFailedWriteIsLoggedAndThePageGoesOnAndSaysItWasWrittenInPart) {
  const std::vector<WriteCase> cases = expected::WriteCases();
  const auto find = [&](std::int32_t code) {
    return *std::find_if(cases.begin(), cases.end(), [&](const WriteCase& c) { return c.code == code; });
  };
  const struct {
    std::int32_t code;
    std::u16string selector;
    std::int32_t slot;
    std::uint8_t failingSlot, failingIndex;
    std::vector<std::pair<int, std::u16string>> set;  // attributes to set before the write
  } failures[] = {
      {46, u"", 0, 8, 26, {}},                // DO 3 of the eight outputs
      {19, u"11", 11, 11, 21, {{2, u"08"}}},  // the mode fails; the set-point still follows
      {3, u"2", 2, 2, 37, {}},                // the page's first write
      {39, u"", 0, 30, 104, {}},              // the third logic line
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE("write " + std::to_string(failure.code));
    const WriteCase page = find(failure.code);
    std::vector<Write> more;
    if (failure.code == 19) more.push_back({expected::s, 25, 4});
    auto attributes = Attributes(page, failure.selector, failure.slot, more);
    for (const auto& [attribute, text] : failure.set) attributes[attribute - 1] = text;
    std::vector<Write> writes = page.writes;
    writes.insert(writes.end(), more.begin(), more.end());

    // The device refuses writes to one parameter.
    auto slave = sim::CSimulatedSlave::FromProfile(sim::Krn40Profile());
    slave.Find(failure.failingSlot, failure.failingIndex)->writable = false;
    bus_.Plug(kAddress, std::move(slave));
    auto records = Records(writes, failure.slot, attributes);
    for (auto& record : records)
      if (record.slot == failure.failingSlot && record.index == failure.failingIndex)
        record.status = sim::BusStatus::ReadOnly;
    EXPECT_EQ(WriteCommand(com::FormatDecimal(failure.code), attributes), kEmptyReply);
    const auto log = TakeAccesses();
    bus_.Plug(kAddress, sim::Krn40Profile());

    EXPECT_EQ(log, records);
    EXPECT_EQ(TakeErrors(),
              (std::vector<std::u16string>{Failure(page, failure.failingSlot, failure.failingIndex),
                                           WrittenInPart(page)}));
  }
}

TEST_F(WritePages, WithTheConnectionLostNoPageWritesAndTheReplyIsEmpty) {
  dtm_->Channel().AbortConnections();
  for (const WriteCase& page : expected::WriteCases()) {
    SCOPED_TRACE("write " + std::to_string(page.code));
    EXPECT_EQ(WriteCommand(com::FormatDecimal(page.code), Attributes(page, u"")), kEmptyReply);
  }
  EXPECT_TRUE(TakeAccesses().empty());
}

}  // namespace
}  // namespace krn40::pages::test
