// Every write page against the simulated KRG60-P: the device receives exactly the page's values at
// its addresses in order, "None" skipped where the page skips it, and the control gets (0, "").
#include "com/text.h"
#include "krg60_fixture.h"
#include "simulator/profiles/krg60_profile.h"

namespace krg60::test {
namespace {

// The attributes are in the order of the request, the writes in the order the device must see
// them. Both carry the same value texts, and a block number among the attributes shows up only as
// the slot of the writes.
struct WriteCase {
  std::u16string code;
  std::vector<std::u16string> attributes;
  std::vector<Access> writes;
};

// GoogleTest finds this overload through the type's namespace and uses it to describe a failing
// case by its code.
void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << "write " << Narrow(c.code);
}

// The order of the attributes is not always the order of the writes: page 6 takes the output value
// first and the mode second, yet writes (5,21) before (5,26). An empty list of writes means that
// the page must leave the device alone, as page 10 does when both values are "None".
std::vector<WriteCase> WriteCases() {
  std::vector<WriteCase> cases = {
      {u"1", {u"4B52473630"}, {{1, 118, u"4B52473630"}}},
      {u"1", {u"None"}, {}},
      {u"2",
       {u"08", u"0108", u"3F800000", u"44548000C348000003E900", u"7"},
       {{7, 21, u"08"}, {7, 30, u"0108"}, {7, 32, u"3F800000"}, {7, 28, u"44548000C348000003E900"}}},
      {u"3",
       {u"01", u"02", u"03", u"04", u"05", u"10"},
       {{10, 37, u"01"}, {10, 39, u"02"}, {10, 43, u"03"}, {10, 41, u"04"}, {10, 35, u"05"}}},
      {u"4", {u"01", u"3F800000", u"01"}, {{1, 33, u"01"}, {1, 34, u"3F800000"}}},
      {u"5", {u"800000000001", u"01"}, {{1, 50, u"800000000001"}}},  // "01" names AI 1
      {u"6", {u"3F80000080", u"10", u"5"}, {{5, 21, u"10"}, {5, 26, u"3F80000080"}}},
      {u"8", {u"0A", u"0B", u"12"}, {{12, 27, u"0A"}, {12, 54, u"0B"}}},
      {u"9", {u"None", u"3F80000080", u"11"}, {{11, 53, u"3F80000080"}}},
      {u"10", {u"None", u"None", u"12"}, {}},
      {u"10", {u"08", u"3F80000080", u"11"}, {{11, 21, u"08"}, {11, 25, u"3F80000080"}}},
      {u"11", {u"02", u"12"}, {{12, 21, u"02"}}},
      {u"12",
       {u"01", u"3F800000", u"40000000", u"12"},
       {{12, 40, u"01"}, {12, 41, u"3F800000"}, {12, 39, u"40000000"}}},
      {u"13", {u"800000000001", u"None"}, {{11, 51, u"800000000001"}}},
      {u"14", {u"44548000C348000003E900"}, {{13, 28, u"44548000C348000003E900"}}},
      {u"21", {u"44548000C348000003E900"}, {{13, 63, u"44548000C348000003E900"}}},
      {u"22", {u"02", u"41A000004080000004BB00"}, {{13, 64, u"02"}, {13, 66, u"41A000004080000004BB00"}}},
      {u"23", {u"01", u"41A000004080000004BB00"}, {{13, 67, u"01"}, {13, 69, u"41A000004080000004BB00"}}},
      {u"24",
       {u"05", u"0008", u"None", u"5445", u"02", u"01"},
       {{14, 24, u"05"}, {14, 25, u"0008"}, {14, 27, u"5445"}, {14, 28, u"02"}, {14, 29, u"01"}}},
      {u"27", {u"None", u"None", u"None", u"41", u"None", u"None"}, {{14, 45, u"41"}}},
      {u"28", {u"0A"}, {{14, 72, u"0A"}}},
      {u"28", {u"None"}, {}},
      {u"29", {u"01"}, {{14, 73, u"01"}}},
      {u"30", {u"03"}, {{13, 74, u"03"}}},
      {u"31", {u"01"}, {{1, 140, u"01"}}},
      {u"32", {u"0A98"}, {{1, 135, u"0A98"}}},
      {u"37",
       {u"FF", u"0001", u"FF", u"00", u"01", u"00"},
       {{14, 79, u"FF"},
        {14, 80, u"0001"},
        {14, 81, u"FF"},
        {14, 82, u"00"},
        {14, 83, u"01"},
        {14, 84, u"00"}}},
      {u"38", {u"None", u"None", u"None", u"None", u"04", u"None"}, {{14, 89, u"04"}}},
  };
  // Output scales of inputs 1-8, five indexes apart.
  for (int n = 1; n <= 8; ++n)
    cases.push_back({com::FormatDecimal(13 + n),
                     {u"4120000000000000044100"},
                     {{13, 23 + 5 * n, u"4120000000000000044100"}}});
  // The loop makes codes 14 to 21 at indexes 23 + 5 * n, so n = 1 gives (13,28) and n = 8 gives
  // (13,63). Codes 14 and 21 are thus tested twice, with different values.
  return cases;
}

class WritePage : public Krg60Test, public testing::WithParamInterface<WriteCase> {};

TEST_P(WritePage, WritesItsValuesInOrderAndAnswersEmpty) {
  // Each text as a control sends it: fitted to its parameter's length.
  static const sim::CSimulatedSlave device = sim::CSimulatedSlave::FromProfile(sim::Krg60Profile());
  // The case is copied because the parameter is const and shared. Request texts and expected
  // writes are fitted together, so that they still agree afterwards.
  WriteCase c = GetParam();
  krn::test::FitWrites(device, c.attributes, c.writes, &Access::written);
  Connect();
  ASSERT_EQ(Write(c.code, c.attributes), S_OK);
  // The empty reply also comes when the page writes nothing, so it serves as the signal that the
  // page is done and the log can be compared.
  EXPECT_EQ(WaitForReplies(1), (std::vector<Update>{{0, u""}}));
  EXPECT_EQ(Accesses(), c.writes);
  // The log shows what was sent; this shows that the slave took each value over.
  for (const Access& write : c.writes)
    EXPECT_EQ(com::BytesToHex(*bus_.Value(kAddress, write.slot, write.index)), write.written);
}

// No name generator here: several codes occur more than once, and names made from them would
// collide. The cases get running numbers instead.
INSTANTIATE_TEST_SUITE_P(Krg60, WritePage, testing::ValuesIn(WriteCases()));

using WritePageEdges = Krg60Test;

// "None" on a page that writes every value as it came gives no value: nothing of the page is sent,
// the sound values before it included.
TEST_F(WritePageEdges, AValueNotGivenKeepsTheWholePageFromTheDevice) {
  Connect();
  // A page held back this way still returns S_OK and answers (0, ""), so only the access log tells
  // it from a written one. The gap comes second on page 4 and first on page 22; the third request,
  // with both values given, shows that page 22 does write.
  ASSERT_EQ(Write(u"4", {u"01", u"None", u"3"}), S_OK);
  ASSERT_EQ(Write(u"22", {u"None", u"41A000004080000004BB00"}), S_OK);
  ASSERT_EQ(Write(u"22", {u"01", u"41A000004080000004BB00"}), S_OK);
  EXPECT_EQ(WaitForReplies(3), (std::vector<Update>{{0, u""}, {0, u""}, {0, u""}}));
  EXPECT_EQ(Accesses(), (std::vector<Access>{{13, 64, u"01"}, {13, 66, u"41A000004080000004BB00"}}));
}

TEST_F(WritePageEdges, ARefusedWriteIsFollowedByTheRestOfThePage) {
  // The function block of monitor 1 is read-only in this device.
  sim::CSimulatedSlave slave(sim::kKrg60IdentNumber);
  // The last argument is false only for (14,24), which makes that one parameter refuse writes
  // while keeping its initial value.
  for (const sim::ProfileRow& row : sim::Krg60Profile().rows)
    slave.SetParameter(row.slot, row.index, *com::HexToBytes(com::FromUtf8(row.initial)),
                       !(row.slot == 14 && row.index == 24));
  bus_.Unplug(kAddress);
  bus_.Plug(kAddress, std::move(slave));
  Connect();
  // The mnemonic has the 16 bytes of its parameter.
  ASSERT_EQ(Write(u"24", {u"05", u"0008", u"FF", u"54452020202020202020202020202020", u"02", u"01"}), S_OK);
  EXPECT_EQ(WaitForReplies(1), (std::vector<Update>{{0, u""}}));
  // The refused write is logged too, so six accesses show that the page did not stop at its first
  // value. The slave's contents then tell the outcomes apart: the first value is unchanged, the
  // last one has arrived.
  EXPECT_EQ(Accesses().size(), 6u);
  EXPECT_EQ(com::BytesToHex(*bus_.Value(kAddress, 14, 24)), DeviceValue(14, 24));
  EXPECT_EQ(com::BytesToHex(*bus_.Value(kAddress, 14, 29)), u"01");
}

TEST_F(WritePageEdges, NothingIsWrittenWhileTheDeviceConnectionIsClosed) {
  // The slave is removed before connecting, so the instance has no open connection when the write
  // comes. The request is still accepted and answered like a successful one, but nothing reaches
  // the log.
  bus_.Unplug(kAddress);
  Connect(false);
  ASSERT_EQ(Write(u"2", {u"08", u"0108", u"3F800000", u"00", u"1"}), S_OK);
  EXPECT_EQ(WaitForReplies(1), (std::vector<Update>{{0, u""}}));
  EXPECT_TRUE(Accesses().empty());
}

}  // namespace
}  // namespace krg60::test
