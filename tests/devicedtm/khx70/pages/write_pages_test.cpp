// Every write command against the simulated KHX70-PP: the request's texts reach the device at the
// device's addresses in the device's order, "None" is skipped exactly where a command says so, and every
// write is answered with code 0 and an empty document.
#include "com/text.h"
#include "devicedtm/family/page_set.h"
#include "devicedtm/khx70/pages/read_pages.h"
#include "khx70_fixture.h"
#include "simulator/bus/simulated_slave.h"
#include "simulator/profiles/khx70_profile.h"

namespace khx70::test {
namespace {

// Used both for an expected write and for one taken from the bus log, with the bytes as hex text,
// so that the two lists compare directly.
struct Written {
  std::int32_t slot = 0;
  std::int32_t index = 0;
  std::u16string value;
  bool operator==(const Written&) const = default;
};

// Attributes stand in the order of the request and writes in the order of the device. AI1ModeBlock
// shows the difference: it sends A5 then A1, and the device gets A1 at (1, 21) before A5 at (1,
// 26).
struct WriteCase {
  // Becomes the test's name, so it has to be unique and made of letters, digits or underscores.
  std::string name;
  std::int32_t code = 0;
  std::vector<std::u16string> attributes;
  std::vector<Written> writes;
};

// Values as a control sends them: hex text, distinct per attribute.
const std::u16string A1 = u"A1", A2 = u"A2B2", A3 = u"A3B3C3D3", A4 = u"A4", A5 = u"A5B5", A6 = u"A6";

// A skipped "None" drops only its own write and the other values keep their addresses: without the
// second value, code 2 still writes A3 to (3, 52). Codes 4 and 7 accept values but write nothing.
std::vector<WriteCase> WriteCases() {
  std::vector<WriteCase> cases = {
      {"Tag", 1, {u"54414731"}, {{1, 118, u"54414731"}}},
      {"TagNone", 1, {u"None"}, {}},
      {"Trd1Configuration", 2, {A1, A2, A3, A4}, {{3, 28, A1}, {3, 30, A2}, {3, 52, A3}, {3, 50, A4}}},
      {"Trd1ConfigurationSkipsNone", 2, {A1, u"None", A3, A4}, {{3, 28, A1}, {3, 52, A3}, {3, 50, A4}}},
      {"Trd1ConfigurationAllNone", 2, {u"None", u"None", u"None", u"None"}, {}},
      {"Trd1OutputScale", 3, {A1, A2, A3}, {{3, 78, A1}, {3, 35, A2}, {3, 36, A3}}},
      {"EmptyPage4", 4, {A1, A2}, {}},
      {"Trd2Configuration", 5, {A1, A2, A3, A4}, {{4, 28, A1}, {4, 30, A2}, {4, 52, A3}, {4, 50, A4}}},
      {"Trd2OutputScale", 6, {A1, A2, A3}, {{4, 78, A1}, {4, 35, A2}, {4, 36, A3}}},
      {"EmptyPage7", 7, {A1, A2}, {}},
      {"Trd1LowerPoint", 8, {A3}, {{3, 80, A3}}},
      {"Trd1UpperPoint", 9, {A3}, {{3, 79, A3}}},
      {"Trd2LowerPoint", 10, {A3}, {{4, 80, A3}}},
      {"Trd2UpperPoint", 11, {A3}, {{4, 79, A3}}},
      {"AI1BasicSettings", 12, {A1, A2, A3, A4}, {{1, 21, A1}, {1, 30, A2}, {1, 32, A3}, {1, 28, A4}}},
      {"AI1Limits",
       13,
       {A1, A2, A3, A4, A5},
       {{1, 37, A1}, {1, 39, A2}, {1, 43, A3}, {1, 41, A4}, {1, 35, A5}}},
      {"AI1FailSafe", 14, {A1, A2}, {{1, 33, A1}, {1, 34, A2}}},
      {"AI1Simulate", 15, {A6}, {{1, 50, A6}}},
      {"AI1ModeBlock", 16, {A5, A1}, {{1, 21, A1}, {1, 26, A5}}},
      {"AI2BasicSettings", 17, {A1, A2, A3, A4}, {{2, 21, A1}, {2, 30, A2}, {2, 32, A3}, {2, 28, A4}}},
      {"AI2Limits",
       18,
       {A1, A2, A3, A4, A5},
       {{2, 37, A1}, {2, 39, A2}, {2, 43, A3}, {2, 41, A4}, {2, 35, A5}}},
      {"AI2FailSafe", 19, {A1, A2}, {{2, 33, A1}, {2, 34, A2}}},
      {"AI2Simulate", 20, {A6}, {{2, 50, A6}}},
      {"AI2ModeBlock", 21, {A5, A1}, {{2, 21, A1}, {2, 26, A5}}},
      {"BackupRestore", 22, {A1}, {{3, 86, A1}}},
      {"IdentNumber", 23, {A1, A2, A4}, {{1, 140, A1}, {1, 143, A2}, {1, 145, A4}}},
      {"IdentNumberSkipsOnlyTheSecondNone", 23, {A1, u"None", A4}, {{1, 140, A1}, {1, 145, A4}}},
      {"FactoryReset", 24, {A2}, {{1, 135, A2}}},
      {"LCDLine4",
       28,
       {A1, A2, A3, A4, A5},
       {{5, 50, A1}, {5, 51, A2}, {5, 52, A3}, {5, 53, A4}, {5, 54, A5}}},
      {"LCDLine2SkipsNone",
       26,
       {A1, A2, A3, u"None", A5, A6},
       {{5, 30, A1}, {5, 31, A2}, {5, 32, A3}, {5, 34, A5}, {5, 35, A6}}},
      {"LCDLine1AllNone", 25, {u"None", u"None", u"None", u"None", u"None", u"None"}, {}},
      {"LCDSwitch", 29, {A1}, {{5, 48, A1}}},
      {"LCDSwitchNone", 29, {u"None"}, {}},
      {"LCDBargraph", 30, {A4}, {{5, 49, A4}}},
      {"LCDBargraphNone", 30, {u"None"}, {}},
      {"Trd1Index85", 31, {A1}, {{3, 85, A1}}},
      {"Trd1SensorType", 32, {A4}, {{3, 30, A4}}},
  };
  // Three display lines with six parameters each: code 25 covers indexes 24 to 29, code 26 covers
  // 30 to 35 and code 27 covers 36 to 41. Code 28 takes only five values and is therefore listed
  // above.
  for (auto [code, first] : {std::pair{25, 24}, std::pair{26, 30}, std::pair{27, 36}}) {
    WriteCase line{"LCDLineAt" + std::to_string(first), code, {A1, A2, A3, A4, A5, A6}, {}};
    // The bound matches the six attributes given just before, which are indexed here.
    for (int k = 0; k < 6; ++k) line.writes.push_back({5, first + k, line.attributes[k]});
    cases.push_back(std::move(line));
  }
  return cases;
}

// The bytes of the simulated device's parameter at (slot, index).
std::size_t ParameterBytes(std::int32_t slot, std::int32_t index) {
  // Built once from the profile and kept apart from the device on the bus, so nothing a test
  // writes changes it. Only the length is taken from it.
  static const sim::CSimulatedSlave device = sim::CSimulatedSlave::FromProfile(sim::Khx70Profile());
  const sim::SlaveParameter* parameter =
      device.Find(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index));
  // A parameter that the profile does not hold counts as 0 bytes.
  return parameter ? parameter->value.size() : 0;
}

// The case as a control sends it: each text fitted to its parameter's length.
WriteCase Fitted(WriteCase page) {
  // The request texts and the expected writes are fitted together. Fitting only one side would
  // make the comparison with the bus log fail. The case arrives as a copy, so the shared test
  // parameter stays as it was.
  static const sim::CSimulatedSlave device = sim::CSimulatedSlave::FromProfile(sim::Khx70Profile());
  krn::test::FitWrites(device, page.attributes, page.writes, &Written::value);
  return page;
}

class WritePages : public Khx70Test, public testing::WithParamInterface<WriteCase> {};

TEST_P(WritePages, WriteTheRequestTextsInOrderAndAnswerCodeZero) {
  const WriteCase page = Fitted(GetParam());
  Connect();
  // This answer proves little alone, since unknown codes, malformed values and a disconnected
  // device get the same one. The bus log and the device contents checked below show whether the
  // write took place.
  EXPECT_EQ(WriteCommand(com::FormatDecimal(page.code), page.attributes), (Update{0, u""}));
  std::vector<Written> writes;
  for (const auto& access : TakeAccesses()) {
    // A write command only writes; reading a value back would fail here.
    EXPECT_EQ(access.kind, sim::AccessKind::Write);
    writes.push_back({access.slot, access.index, com::BytesToHex(access.bytes)});
  }
  EXPECT_EQ(writes, page.writes);
  // The values must also have been stored, not merely sent. This check works because no case
  // writes to the same address twice.
  for (const Written& w : page.writes) EXPECT_EQ(SlaveValue(w.slot, w.index), w.value);
  EXPECT_EQ(Value(14), u"66");  // the data set is never touched by a write command
}

INSTANTIATE_TEST_SUITE_P(AllCodes, WritePages, testing::ValuesIn(WriteCases()),
                         [](const auto& info) { return info.param.name; });

using WriteDispatch = Khx70Test;

// A text that is not whole bytes of hex, or "None" on a command that writes every value, keeps the
// whole command from the device, its sound values included.
TEST_F(WriteDispatch, AMalformedValueKeepsTheWholeCommandFromTheDevice) {
  Connect();
  // Code 12 writes (1, 28) last, so this parameter would show that a sound value got through after
  // a bad one.
  const std::u16string before = SlaveValue(1, 28);
  const std::u16string scale = krn::test::FitHex(A4, ParameterBytes(1, 28));
  // If the new value equalled the old one, the final comparison would hold even after a write.
  ASSERT_NE(scale, before);
  // The bad texts stand at different places. In the third list a sound value comes before "XY", so
  // the whole list has to be checked before the first write. In the others "None" is itself
  // malformed, because code 12 does not skip it.
  for (const std::vector<std::u16string>& values :
       {std::vector<std::u16string>{u"None", u"ABC", u"XY", scale},
        std::vector<std::u16string>{u"None", A2, A3, scale},
        std::vector<std::u16string>{A1, A2, u"XY", scale}})
    EXPECT_EQ(WriteCommand(u"12", values), (Update{0, u""}));
  EXPECT_TRUE(TakeAccesses().empty());
  EXPECT_EQ(SlaveValue(1, 28), before);
}

TEST_F(WriteDispatch, AParameterTheDeviceRefusesDoesNotStopTheNextWrites) {
  sim::CSimulatedSlave slave = sim::CSimulatedSlave::FromProfile(sim::Khx70Profile());
  // Gives the first parameter of code 13 a known value and, through the last argument, makes the
  // device refuse to have it written. With the refusal coming first, all four other writes have to
  // follow it.
  slave.SetParameter(1, 37, {0x00, 0x00, 0x00, 0x01}, false);
  bus_.Plug(kAddress, std::move(slave));
  Connect();
  // Each limit and the hysteresis with their parameters' lengths.
  const std::u16string hysteresis = krn::test::FitHex(A5, ParameterBytes(1, 35));
  // The values go to 37, 39, 43, 41 and 35 in that order, so each is fitted to the length at its
  // own place in this sequence. The answer is the same as for a full success.
  EXPECT_EQ(WriteCommand(u"13", {krn::test::FitHex(A1, ParameterBytes(1, 37)),
                                 krn::test::FitHex(A2, ParameterBytes(1, 39)),
                                 krn::test::FitHex(A3, ParameterBytes(1, 43)),
                                 krn::test::FitHex(A4, ParameterBytes(1, 41)), hysteresis}),
            (Update{0, u""}));
  // The refused write is logged too, so all five attempts count.
  EXPECT_EQ(TakeAccesses().size(), 5u);
  // The refused parameter keeps the value set above, while the last one in the sequence has taken
  // its new value.
  EXPECT_EQ(SlaveValue(1, 37), u"00000001");
  EXPECT_EQ(SlaveValue(1, 35), hysteresis);
}

TEST_F(WriteDispatch, CodesWithoutAPageAndADisconnectedDeviceWriteNothingAndAnswerCodeZero) {
  Connect();
  // 33 lies just past the highest write code used here and is also a read page, so this shows that
  // read codes are not accepted as write codes.
  for (const std::u16string code : {u"0", u"33", u"-1", u"x"})
    EXPECT_EQ(WriteCommand(code, {A1, A2}), (Update{0, u""}));
  EXPECT_TRUE(TakeAccesses().empty());
}

TEST_F(WriteDispatch, ADisconnectedDeviceGetsNoWrite) {
  // The device has to be gone before the connect, and the assertion makes sure that there was one
  // to remove.
  ASSERT_TRUE(bus_.Unplug(kAddress));
  Connect(false);
  for (const std::int32_t code : {1, 2, 24, 25, 32}) {
    // As many values as the page takes: one more refuses the request before the connection matters.
    std::vector<std::u16string> values{A1, A2, A3, A4, A5, A6};
    // Cuts the six values to the page's own number. Code 25 keeps all six, while code 2 keeps A1
    // to A4. A page that took more than six would be filled up with empty texts.
    values.resize(static_cast<std::size_t>(family::pages::LastWriteAttribute(pages::DevicePages(), code)));
    EXPECT_EQ(WriteCommand(com::FormatDecimal(code), values), (Update{0, u""}));
  }
}

}  // namespace
}  // namespace khx70::test
