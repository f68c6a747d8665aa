// Every read page of the KSM50-P against the simulated device: what reaches the device, in order,
// and what the control receives.
#include "dtmbase/logger.h"
#include "ksm50_fixture.h"
#include "read_page_cases.h"
#include "simulator/profiles/ksm5x_block_parameters.h"

namespace ksm50::test {
namespace {

using ksm::test::ReplyElements;
using ksm::test::TagValue;
using ksm::test::Update;

class ReadPagesTest : public Ksm50Test {
 protected:
  void SetUp() override { Connect(); }
};

TEST_F(ReadPagesTest, EveryReadPageReadsItsParametersAndAnswersThemUnderItsTags) {
  for (const ReadPageCase& c : ReadPageCases()) {
    SCOPED_TRACE("read code " + std::to_string(c.code));
    ExpectReadPage(c.code, c.rows, c.accesses);
  }
}

// Page 9 selects each of the device's 21 points in turn and shows it under its own row.
TEST_F(ReadPagesTest, TheLinearizationPageShowsEachPointTheDeviceHoldsUnderItsRow) {
  const auto elements = ReplyElements(ReadPage(u"9").second);
  ASSERT_EQ(elements.size(), 24u);
  for (std::size_t n = 0; n < sim::kKsmLinearizationPoints; ++n)
    EXPECT_EQ(elements[2 + n],
              (TagValue{u"TRDX" + com::FormatDecimal(static_cast<std::int64_t>(n + 1)) + u"Y" +
                            com::FormatDecimal(static_cast<std::int64_t>(n + 1)),
                        com::FromUtf8(sim::EntryInitialValue(sim::KsmLinearizationTable(3), n, 8))}));
}

TEST_F(ReadPagesTest, AFailedReadEmptiesItsOwnRowOnly) {
  // The device address is read first and answered ninth; the output scale of page 10 is read fourth
  // and answered fifth.
  bus_.Plug(kAddress, ksm::test::SlaveWithout(sim::Ksm50Profile(), {{3, 101}, {1, 28}}));
  const auto identification = ReplyElements(ReadPage(u"1").second);
  ASSERT_EQ(identification.size(), 10u);
  EXPECT_EQ(identification[8], (TagValue{u"PHYDevAdd", u""}));
  EXPECT_EQ(identification[0].value, SlaveValue(1, 118));
  const auto basic = ReplyElements(ReadPage(u"10").second);
  ASSERT_EQ(basic.size(), 7u);
  EXPECT_EQ(basic[4], (TagValue{u"AIScaleOutput", u""}));
  EXPECT_EQ(basic[3].value, SlaveValue(1, 32));
}

TEST_F(ReadPagesTest, APointWhoseSelectionTheDeviceRefusesIsAnsweredEmptyAndNotRead) {
  // Without the entry selector no point can be chosen: each point's read would show the entry the
  // device last held, so none is made.
  bus_.Plug(kAddress, ksm::test::SlaveWithout(sim::Ksm50Profile(), {{3, 55}}));
  CLogger::Instance().ClearEntries();
  const auto elements = ReplyElements(ReadPage(u"9").second);
  ASSERT_EQ(elements.size(), 24u);
  EXPECT_EQ(elements[0], (TagValue{u"TRDLinType", SlaveValue(3, 49)}));
  for (std::size_t point = 2; point < 23; ++point) EXPECT_EQ(elements[point].value, u"") << point;
  EXPECT_EQ(elements[23], (TagValue{u"TRDTableStatus", SlaveValue(3, 59)}));
  std::size_t pointReads = 0, refusals = 0;
  for (const auto& access : TakeAccesses()) pointReads += !access.write && access.index == 60;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    refusals += entry.text == u"ReadLinearizationTable: writing (3, 55) failed";
  EXPECT_EQ(pointReads, 0u);
  EXPECT_EQ(refusals, 21u);
}

TEST_F(ReadPagesTest, EveryReadFailingStillAnswersAllRowsEmpty) {
  bus_.FailAccesses(kAddress);
  const Update reply = ReadPage(u"2");
  EXPECT_EQ(reply.first, 200);
  const auto elements = ReplyElements(reply.second);
  ASSERT_EQ(elements.size(), 6u);
  for (const TagValue& element : elements) EXPECT_EQ(element.value, u"") << Narrow(element.tag);
}

TEST_F(ReadPagesTest, TheParameterMonitorReadsTheOneParameterItsNamesChoose) {
  struct Case {
    const char16_t* block;
    const char16_t* name;
    const char* access;  // null: no access
  };
  const Case cases[] = {
      {u"Totalizer", u"Hi Lim", "R 2 35"},
      {u"Analog Input", u"Hi Lim", "R 1 39"},
      {u"Transducer", u"Hi Lim", nullptr},
      {u"Analog Input", u"Mode Block", "R 3 22"},
      {u"Transducer", u"Target Mode", "R 3 21"},
      {u"", u"PV%", "R 3 125"},
      {u"", u"hi lim", nullptr},
      {u"Totalizer", u"Channel", "R 2 28"},
      {u"None", u"Total", "R 2 26"},
      {u"None", u"None", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    bus_.ClearAccessLogs();
    if (!c.access) {
      // Names that name no parameter: refused, nothing read.
      EXPECT_EQ(Read(u"41", {c.block, c.name}), E_INVALIDARG);
      EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
      continue;
    }
    const Update reply = ReadPage(u"41", {c.block, c.name});
    EXPECT_EQ(reply.first, 4100);
    const auto expected = ksm::test::ParseAccesses(c.access);
    ExpectAccesses(bus_.AccessLog(kAddress), expected);
    const std::u16string value =
        c.access ? SlaveValue(expected[0].access.slot, expected[0].access.index) : u"";
    EXPECT_EQ(ReplyElements(reply.second), (std::vector<TagValue>{{u"ParamValue", value}}));
  }
}

TEST_F(ReadPagesTest, CodesWithoutAPageAnswerEmptyAndReadNothing) {
  for (const char16_t* code : {u"59", u"0", u"abc", u"92", u"-3"}) {
    EXPECT_EQ(ReadPage(code), (Update{0, u""})) << Narrow(code);
  }
  EXPECT_EQ(ReadPage(u" 7x").first, 700);  // leading blanks and trailing letters: read code 7
  EXPECT_EQ(TakeAccesses().size(), 5u);
}

class DisconnectedPagesTest : public Ksm50Test {};

TEST_F(DisconnectedPagesTest, NoPageReachesADeviceThatIsNotConnected) {
  bus_.Unplug(kAddress);
  Connect(false);
  WaitForWorker();
  for (const ReadPageCase& c : ReadPageCases())
    EXPECT_EQ(ReadPage(com::FormatDecimal(c.code)), (Update{0, u""}));
  EXPECT_EQ(ReadPage(u"41", {u"", u"PV%"}), (Update{0, u""}));
  CLogger::Instance().ClearEntries();
  EXPECT_EQ(WritePage(u"1", {u"00", u"00"}), (Update{0, u""}));
  EXPECT_EQ(WritePage(u"6"), (Update{0, u""}));
  EXPECT_TRUE(bus_.AccessLog(kAddress).empty());
  // Each write page says once that it wrote nothing.
  std::vector<std::u16string> errors;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if (entry.level == LOG_LEVEL_ERROR) errors.push_back(entry.text);
  EXPECT_EQ(errors, (std::vector<std::u16string>{u"WriteIdentification: nothing written",
                                                 u"WriteLinearizationTable: nothing written"}));
}

}  // namespace
}  // namespace ksm50::test
