// Every read page 1-46 against the simulated KRN40-P, through the DTM's request entry and the
// control's reply: the device sees the page's reads in order, and the control gets the read code x
// 100 with one element per value in reply order, each carrying the slave's bytes.
#include <gtest/gtest.h>

#include "com/text.h"
#include "page_fixture.h"
#include "read_page_cases.h"

namespace krn40::pages::test {
namespace {

using expected::At;
using expected::ReadCase;

struct Request {
  std::u16string selector;  // Attribute1
  std::int32_t slot;        // the block it must select
};

// Every slot a selector page can name, also with leading zeros or blanks, and the texts that leave it
// out (the page's first block then).
std::vector<Request> Requests(const ReadCase& page) {
  if (page.firstSlot == 0) return {{u"None", 0}, {u"7", 0}};
  std::vector<Request> requests;
  for (std::int32_t slot = page.firstSlot; slot <= page.lastSlot; ++slot)
    requests.push_back({com::FormatDecimal(slot), slot});
  const std::u16string last = com::FormatDecimal(page.lastSlot);
  for (const std::u16string& named : {u"0" + last, u" " + last, last + u" "})
    requests.push_back({named, page.lastSlot});
  for (const std::u16string& leftOut : {std::u16string(u"None"), std::u16string()})
    requests.push_back({leftOut, page.firstSlot});
  return requests;
}

At In(At at, std::int32_t slot) {
  return at.slot == expected::s ? At{slot, at.index} : at;
}

class ReadPages : public PageTest {};

TEST_F(ReadPages, EachPageReadsItsParametersInOrderAndAnswersThemInReplyOrder) {
  for (const ReadCase& page : expected::ReadCases()) {
    for (const Request& request : Requests(page)) {
      SCOPED_TRACE("read " + std::to_string(page.code) + " selector '" + Narrow(request.selector) + "'");
      const auto [code, document] = ReadCommand(com::FormatDecimal(page.code), {request.selector});

      std::vector<sim::AccessRecord> reads;
      for (const At& at : page.reads) {
        const At address = In(at, request.slot);
        const auto value = bus_.Value(kAddress, static_cast<std::uint8_t>(address.slot),
                                      static_cast<std::uint8_t>(address.index));
        reads.push_back({sim::AccessKind::Read, kAddress, static_cast<std::uint8_t>(address.slot),
                         static_cast<std::uint8_t>(address.index), value.value_or(com::Bytes{}),
                         sim::BusStatus::Ok});
      }
      EXPECT_EQ(TakeAccesses(), reads);

      EXPECT_EQ(code, page.code * 100);
      std::vector<TagValue> elements;
      for (const auto& element : page.reply) {
        const At address = In(element.from, request.slot);
        elements.push_back({element.tag, SlaveValue(address.slot, address.index)});
      }
      EXPECT_EQ(ReplyElements(document), elements);
    }
  }
}

// The same tag from different parameters, and one parameter under different tags, each page
// keeping its own.
TEST_F(ReadPages, TagsBelongToTheirPageNotToTheParameter) {
  const auto identification = ReplyElements(ReadCommand(u"1").second);
  const auto serials = ReplyElements(ReadCommand(u"2").second);
  const auto factory = ReplyElements(ReadCommand(u"28").second);
  EXPECT_EQ(identification[5], (TagValue{u"PHYDevSerialNumber", SlaveValue(1, 128)}));
  EXPECT_EQ(serials[1], (TagValue{u"PHYDevSerialNumber", SlaveValue(1, 119)}));
  EXPECT_EQ(identification[6].value, factory[1].value);
  EXPECT_EQ(factory[1].tag, u"GSDIdentNumber");
  // Read 1 answers exactly the eight identification elements.
  EXPECT_EQ(identification.size(), 8u);
}

TEST_F(ReadPages, AValueGoesOutByteForByteWhateverItsLength) {
  const std::u16string tag = SlaveValue(1, 118);  // TAG_DESC, 32 bytes
  ASSERT_EQ(tag.size(), 64u);
  EXPECT_EQ(ReplyElements(ReadCommand(u"1").second).front(), (TagValue{u"PHYTag", tag}));
}

}  // namespace
}  // namespace krn40::pages::test
