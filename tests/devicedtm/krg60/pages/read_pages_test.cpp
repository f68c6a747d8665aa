// Every read page against the simulated KRG60-P: the device sees the page's reads in order, and the
// control gets read code x 100 with the page's elements carrying the device's values.
#include <optional>
#include <set>

#include "com/text.h"
#include "krg60_fixture.h"
#include "read_page_cases.h"
#include "simulator/profiles/krg60_profile.h"

namespace krg60::test {
namespace {

// The empty text marks a read. Access compares its text too, so a write of some bytes to the same
// address does not pass for the expected read.
std::vector<Access> AsReads(const std::vector<SlotIndex>& reads) {
  std::vector<Access> accesses;
  for (const SlotIndex& at : reads) accesses.push_back({at.slot, at.index, u""});
  return accesses;
}

class ReadPage : public Krg60Test, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadPage, ReadsItsParametersInOrderAndAnswersThemUnderItsTags) {
  const ReadCase& c = GetParam();
  Connect();
  ASSERT_EQ(Read(c.code, c.attributes), S_OK);
  const auto replies = WaitForReplies(1);
  // The wait ends at one reply or more, so this check also catches a surplus reply, and it guards
  // the access to replies[0].
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].first, 100 * std::stol(Narrow(c.code)));
  // Reply and traffic are checked apart because their orders may differ: the elements are compared
  // in reply order with the profile's values, the access log with the reads in device order. For
  // code 35 the reply code is 3500.
  std::vector<TagValue> expected;
  for (const auto& [tag, at] : c.elements) expected.push_back({tag, DeviceValue(at.slot, at.index)});
  EXPECT_EQ(ReplyElements(replies[0].second), expected);
  EXPECT_EQ(Accesses(), AsReads(c.reads));
}

// The name is made from the code alone, as in Code35. Test names must be unique within a suite, so
// the table can hold only one row for each code.
INSTANTIATE_TEST_SUITE_P(Krg60, ReadPage, testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return "Code" + Narrow(info.param.code); });

TEST(ReadPageCases, CoverEveryReadCodeFromOneToFifty) {
  std::set<std::u16string> codes;
  for (const ReadCase& c : ReadCases()) codes.insert(c.code);
  // A set drops repeated codes, so 50 distinct ones that include each number from 1 to 50 leave no
  // room for a code outside that range.
  EXPECT_EQ(codes.size(), 50u);
  for (int code = 1; code <= 50; ++code) EXPECT_TRUE(codes.count(com::FormatDecimal(code))) << code;
}

using ReadPageEdges = Krg60Test;

// Read 6 reads AI 1 to 10 (slots 1 to 10), read 12 AO 1 and 2 (slots 11 and 12): a block number
// with leading zeros or blanks reads that block, one left out the first, and any other is refused.
TEST_F(ReadPageEdges, ABlockNumberReadsItsBlockAndOneNamingNoBlockIsRefused) {
  Connect();
  // The slot doubles as the expected outcome. Block numbers are read as decimal, so 010 is slot 10
  // and not 8, and each page has its own range: 11 is refused on page 6 although page 12 accepts
  // 011.
  const struct {
    std::u16string code, block;
    std::uint8_t slot;  // 0: refused
  } requests[] = {{u"6", u"None", 1},  {u"6", u"", 1},      {u"6", u"01", 1}, {u"6", u" 1", 1},
                  {u"6", u"010", 10},  {u"6", u"11", 0},    {u"6", u"0", 0},  {u"12", u"None", 11},
                  {u"12", u" 12", 12}, {u"12", u"011", 11}, {u"12", u"1", 0}, {u"12", u"10", 0}};
  std::vector<Access> expected;
  std::size_t answered = 0;
  for (const auto& request : requests) {
    ASSERT_EQ(Read(request.code, {request.block}), request.slot ? S_OK : E_INVALIDARG)
        << Narrow(request.block);
    // A refusal shows in the return value at once and adds neither a reply nor an access, so only
    // accepted requests count towards what is awaited below. Here that is eight of the twelve.
    if (!request.slot) continue;
    ++answered;
    expected.push_back(request.code == u"6" ? Access{request.slot, 50, u""} : Access{request.slot, 51, u""});
  }
  const auto replies = WaitForReplies(answered);
  // The replies are awaited first, so the log is complete when it is compared. The comparison also
  // requires the pages to reach the device in the order of the requests.
  EXPECT_EQ(Accesses(), expected);
  ASSERT_EQ(replies.size(), answered);
}

TEST_F(ReadPageEdges, AParameterTheDeviceLacksLeavesOnlyItsOwnValueEmpty) {
  bus_.Unplug(kAddress);
  sim::CSimulatedSlave without(sim::kKrg60IdentNumber);
  // The replacement slave gets every profile row except (13,76), the ordering code that page 1
  // reads fourth. It is plugged in before Connect, so the instance meets only this device.
  for (const sim::ProfileRow& row : sim::Krg60Profile().rows)
    if (!(row.slot == 13 && row.index == 76))
      without.SetParameter(row.slot, row.index, *com::HexToBytes(com::FromUtf8(row.initial)));
  bus_.Plug(kAddress, std::move(without));
  Connect();
  ASSERT_EQ(Read(u"1"), S_OK);
  const auto replies = WaitForReplies(1);
  EXPECT_EQ(replies[0].first, 100);
  const auto elements = ReplyElements(replies[0].second);
  ASSERT_EQ(elements.size(), 10u);
  EXPECT_EQ(elements[3], (TagValue{u"TRDOrderingCode", u""}));
  EXPECT_EQ(elements[4], (TagValue{u"PHYFirmware", DeviceValue(1, 124)}));
  // The read of the lacking parameter is in the log as well, so the count stays at ten and shows
  // that the page went on after the failure.
  EXPECT_EQ(Accesses().size(), 10u);
}

TEST_F(ReadPageEdges, ADeviceAnsweringNothingStillGetsEveryTagUnderThePageCode) {
  Connect();
  // Accesses are made to fail only after Connect, so the page runs over an established connection
  // and the failures belong to its own reads.
  bus_.FailAccesses(kAddress);
  ASSERT_EQ(Read(u"35"), S_OK);
  const auto replies = WaitForReplies(1);
  EXPECT_EQ(replies[0].first, 3500);
  EXPECT_EQ(ReplyElements(replies[0].second), (std::vector<TagValue>{{u"LCDFunctionBlock", u""},
                                                                     {u"LCDRelIndex", u""},
                                                                     {u"LCDElement", u""},
                                                                     {u"LCDMnemonic", u""},
                                                                     {u"LCDDecPoint", u""},
                                                                     {u"LCDAlphaNum", u""}}));
}

// One block and parameter pair for read 41, with the single address it must lead to; no address
// means that the request is refused.
struct ParamValueCase {
  std::u16string block, parameter;
  std::optional<SlotIndex> read;
};

class ParamValue : public Krg60Test, public testing::WithParamInterface<ParamValueCase> {};

TEST_P(ParamValue, ReadsTheOneParameterThePairNamesOrIsRefused) {
  const ParamValueCase& c = GetParam();
  Connect();
  // A refused pair must fail in the call itself, without any device access, so there is no reply
  // to wait for.
  if (!c.read) {
    EXPECT_EQ(Read(u"41", {c.block, c.parameter}), E_INVALIDARG);
    EXPECT_EQ(Accesses(), std::vector<Access>{});
    return;
  }
  ASSERT_EQ(Read(u"41", {c.block, c.parameter}), S_OK);
  const auto replies = WaitForReplies(1);
  EXPECT_EQ(replies[0].first, 4100);
  EXPECT_EQ(
      ReplyElements(replies[0].second),
      (std::vector<TagValue>{{u"ParamValue", c.read ? DeviceValue(c.read->slot, c.read->index) : u""}}));
  EXPECT_EQ(Accesses(), c.read ? AsReads({*c.read}) : std::vector<Access>{});
}

// A primary value is read from slot 13 whatever block is named: number 3 is at 24 + 2 * 5 = 34,
// while 9 and 10 are at 65 and 68, off that five-step pattern. The names are matched exactly:
// another case or a trailing blank is refused, and an analog output answers to "Output." with the
// full stop but not to "Output", which an analog input accepts.
INSTANTIATE_TEST_SUITE_P(
    Krg60, ParamValue,
    testing::Values(ParamValueCase{u"Transducer", u"Target Mode", SlotIndex{13, 21}},
                    ParamValueCase{u"Analog Input 10", u"Target Mode", SlotIndex{10, 21}},
                    ParamValueCase{u"Analog Output 2", u"Target Mode", SlotIndex{12, 21}},
                    ParamValueCase{u"Analog Output 2", u"Primary Value 3", SlotIndex{13, 34}},
                    ParamValueCase{u"None", u"Primary Value 9", SlotIndex{13, 65}},
                    ParamValueCase{u"Transducer", u"Primary Value 10", SlotIndex{13, 68}},
                    ParamValueCase{u"Analog Output 1", u"SP", SlotIndex{11, 25}},
                    ParamValueCase{u"Analog Output 2", u"Readback", SlotIndex{12, 28}},
                    ParamValueCase{u"Analog Output 1", u"Output.", SlotIndex{11, 53}},
                    ParamValueCase{u"Analog Input 4", u"Output", SlotIndex{4, 26}},
                    ParamValueCase{u"Analog Output 1", u"Output", std::nullopt},
                    ParamValueCase{u"Transducer", u"SP", std::nullopt},
                    ParamValueCase{u"Physical", u"User Index", std::nullopt},
                    ParamValueCase{u"Analog Input 1", u"target mode", std::nullopt},
                    ParamValueCase{u"Analog Input 1 ", u"Target Mode", std::nullopt},
                    ParamValueCase{u"", u"", std::nullopt}));

}  // namespace
}  // namespace krg60::test
