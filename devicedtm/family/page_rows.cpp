/*
 * Holds the lookups that turn a request's texts into a block slot, and builders for common page
 * rows. MatchSlot does the strict parsing; SelectorProblem explains a text it rejects, and
 * SelectSlot falls back to the first slot. Resolve then puts the chosen slot into addresses marked
 * S. The functions keep no state and access no device, so a request can be checked completely
 * before anything is sent.
 */
#include "devicedtm/family/page_rows.h"

#include "com/text.h"
#include "devicedtm/family/command_request.h"

namespace family::pages {

// The view points into the request's own string and is valid only as long as that string. Testing
// n < 1 first matters: 0 would pass the size test and then index one before the start.
std::u16string_view AttributeText(Attributes attributes, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > attributes.size()) return {};
  return attributes[static_cast<std::size_t>(n) - 1];
}

namespace {

// A selector text that chooses nothing: the page's default block.
bool LeftOut(std::u16string_view text) {
  // "None" is compared exactly, before trimming: a blank text counts as left out, but "None" with
  // a blank around it does not and is refused as naming no block.
  return text == kNoValueGiven || com::Trim(text).empty();
}

}  // namespace

std::optional<std::int32_t> MatchSlot(const Selector& selector, Attributes attributes) {
  if (selector.attribute == 0) return std::nullopt;
  // The slot's decimal number, with leading zeros or blanks before or after it as a user may type it
  // ("02", " 2", "2 "); no sign, nothing else.
  const std::u16string number = com::Trim(AttributeText(attributes, selector.attribute));
  // Checked before parsing so that a sign is refused whatever the parser accepts. For slots 1 to
  // 3, "02" gives 2, while "+2", "4" and "2a" give nothing.
  if (number.empty() || number.find_first_not_of(u"0123456789") != std::u16string::npos) return std::nullopt;
  const auto slot = com::ParseDecimalStrict(number, selector.first, selector.last);
  return slot ? std::optional(static_cast<std::int32_t>(*slot)) : std::nullopt;
}

// MatchSlot answers nothing both for a text left out and for a wrong one; this function tells them
// apart. With attribute 6 and slots 1 to 3, the text 4 is reported as naming no block, with "slots
// 1 to 3" as the choice.
std::optional<std::u16string> SelectorProblem(const Selector& selector, Attributes attributes) {
  if (selector.attribute == 0 || MatchSlot(selector, attributes)) return std::nullopt;
  const std::u16string_view text = AttributeText(attributes, selector.attribute);
  if (LeftOut(text)) return std::nullopt;
  const std::u16string first = com::FormatDecimal(selector.first);
  const std::u16string slots = selector.first == selector.last
                                   ? u"slot " + first
                                   : u"slots " + first + u" to " + com::FormatDecimal(selector.last);
  return u"Attribute" + com::FormatDecimal(selector.attribute) + u" " + com::Quoted(text) +
         u" names no block: it takes " + slots + u" (None: slot " + first + u")";
}

// Also gives the first slot for a text that SelectorProblem refuses, so check that first, or a
// mistyped slot would address the first block.
std::int32_t SelectSlot(const Selector& selector, Attributes attributes) {
  return MatchSlot(selector, attributes).value_or(selector.first);
}

Address Resolve(Address address, std::int32_t selectedSlot) {
  if (address.slot == S) address.slot = selectedSlot;
  return address;
}

ReadPage InReadOrder(std::int32_t code, std::string_view handler, Selector selector,
                     std::vector<TaggedRead> rows) {
  ReadPage page{.code = code, .handler = handler, .selector = selector, .reads = {}, .reply = {}};
  for (auto& row : rows) {
    // The size is taken before the read is appended, so it is the position of this row's own read:
    // 0 for the first row. Swapping the two lines would make each element name the read after its
    // own.
    page.reply.push_back({std::move(row.tag), page.reads.size()});
    page.reads.push_back({row.slot, row.index});
  }
  return page;
}

// The numbers in `reply` are positions in `reads`: TRDOrderingCode takes read 1, which is slot 2,
// index 131. Inserting or moving a read means renumbering the reply.
ReadPage SerialNumbersPage() {
  return {.code = 2,
          .handler = "ReadSerialNumbers",
          .selector = {},
          .reads = {{2, 140}, {2, 131}, {1, 119}, {2, 129}, {2, 81}, {2, 80}, {1, 140}},
          .reply = {{u"TRDOrderingCode", 1},
                    {u"PHYDevSerialNumber", 2},
                    {u"TRDMainBoardSN", 3},
                    {u"TRDActuatorSN", 4},
                    {u"TRDValveSN", 5},
                    {u"PHYGSDIdentNumSelector", 6},
                    {u"PHYDevAdd", 0}}};
}

// With firstAttribute 2 and three addresses the values take attributes 2, 3 and 4. The empty
// condition makes each write unconditional, and the value's own skipNone stays false.
std::vector<WriteValue> InAttributeOrder(const std::vector<Address>& to, int firstAttribute) {
  std::vector<WriteValue> writes;
  writes.reserve(to.size());
  for (const Address& address : to) writes.push_back({address, firstAttribute++, {}});
  return writes;
}

WritePage TagWritePage() {
  return {1, "WriteTag", {}, true, InAttributeOrder({{1, 118}})};
}

}  // namespace family::pages
