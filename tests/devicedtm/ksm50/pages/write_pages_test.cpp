// Every write page of the KSM50-P against the simulated device: which parameters receive which of
// the request's values, in which order; the conditional writes; the linearization-table download.
#include <chrono>
#include <map>

#include "devicedtm/ksm/pages/linearization_download.h"
#include "dtmbase/logger.h"
#include "ksm50_fixture.h"
#include "simulator/profiles/ksm5x_block_parameters.h"
#include "support/clock_helpers.h"
#include "write_page_cases.h"

namespace ksm50::test {
namespace {

using ksm::test::Update;

// Twenty-two distinct values, each hex of whole bytes: "A101", "A202", ...
std::vector<std::u16string> DistinctValues() {
  std::vector<std::u16string> values;
  for (int k = 1; k <= 22; ++k) {
    char text[5];
    std::snprintf(text, sizeof text, "%02X%02X", 0xA0 + k, k);
    values.push_back(com::FromUtf8(text));
  }
  return values;
}

class WritePagesTest : public Ksm50Test {
 protected:
  void SetUp() override { Connect(); }
};

TEST_F(WritePagesTest, EveryWritePageWritesItsValuesToItsParametersInOrder) {
  const auto values = DistinctValues();
  for (const WritePageCase& c : WritePageCases()) {
    SCOPED_TRACE("write code " + std::to_string(c.code));
    ExpectWritePage(c.code, c.writes, values);
  }
}

TEST_F(WritePagesTest, ConditionalValuesFollowTheirSelectors) {
  auto values = DistinctValues();
  values[1] = u"None";  // write code 33 skips exactly this text in its second value
  ExpectWritePage(33, "W 1 140 A1, W 1 145 A3", values);
  values[1] = u"0E0F";
  ExpectWritePage(33, "W 1 140 A1, W 1 143 A2, W 1 145 A3", values);
  values[1] = u"none";  // tested as text, and then not hex: the page writes nothing
  ExpectWritePage(33, "", values);
  values = DistinctValues();
  values[2] = u"Low";
  ExpectWritePage(46, "W 3 126 A1, W 3 127 A2", values);
  for (const char16_t* selector : {u"LOW", u"High", u""}) {
    values[2] = selector;
    ExpectWritePage(46, "W 3 126 A1, W 3 128 A2", values);
  }
}

// The errors logged since the last call, each with its detail.
std::vector<std::pair<std::u16string, std::u16string>> LoggedErrors() {
  std::vector<std::pair<std::u16string, std::u16string>> errors;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if (entry.level == LOG_LEVEL_ERROR) errors.push_back({entry.text, entry.detail});
  CLogger::Instance().ClearEntries();
  return errors;
}

// A malformed value keeps the whole page from the device; a write the device refuses does not stop
// the page, which then says which parameters it wrote.
TEST_F(WritePagesTest, AMalformedValueWritesNothingAndAFailedWriteDoesNotStopThePage) {
  bus_.Plug(kAddress, ksm::test::SlaveWithout(sim::Ksm50Profile(), {{1, 37}}));
  auto values = DistinctValues();
  values.resize(5);                                                // the five limits the page takes
  for (auto& value : values) value = krn::test::FitHex(value, 4);  // the limits are 4-byte floats
  const std::u16string sound = values[2];
  values[2] = u"ABC";  // odd length: not sent, and nothing else of the page either
  CLogger::Instance().ClearEntries();
  EXPECT_EQ(WritePage(u"8", values), (Update{0, u""}));
  EXPECT_TRUE(TakeAccesses().empty());
  EXPECT_EQ(LoggedErrors(), (std::vector<std::pair<std::u16string, std::u16string>>{
                                {u"WriteAILimits: nothing written",
                                 u"Attribute3 for (1, 43): the value 'ABC' is not hexadecimal text of whole "
                                 u"bytes"}}));

  values[2] = sound;
  EXPECT_EQ(WritePage(u"8", values), (Update{0, u""}));
  EXPECT_EQ(TakeAccesses(), (std::vector<ksm::test::Access>{
                                {true, 1, 37}, {true, 1, 39}, {true, 1, 43}, {true, 1, 41}, {true, 1, 35}}));
  EXPECT_EQ(SlaveValue(1, 39), values[1]);
  EXPECT_EQ(SlaveValue(1, 35), values[4]);
  const auto errors = LoggedErrors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].first, u"WriteAILimits: writing (1, 37) failed");
  EXPECT_FALSE(errors[0].second.empty());
  EXPECT_EQ(errors[1], (std::pair<std::u16string, std::u16string>{
                           u"WriteAILimits: written in part",
                           u"written (1, 39), (1, 43), (1, 41), (1, 35); not written (1, 37)"}));
}

TEST_F(WritePagesTest, AFailedTableWriteIsLoggedAndTheTableIsStillClosed) {
  bus_.Plug(kAddress, ksm::test::SlaveWithout(sim::Ksm50Profile(), {{3, 49}}));
  std::vector<std::u16string> values(13, std::u16string(32, u'1'));
  values[0] = u"02";
  values[1] = u"00000000000000001111111111111111";
  values[12] = u"Yes";
  CLogger::Instance().ClearEntries();
  EXPECT_EQ(WritePage(u"6", values), (Update{0, u""}));
  std::vector<std::u16string> errors;
  for (const LogEntry& entry : CLogger::Instance().Entries())
    if (entry.level == LOG_LEVEL_ERROR) errors.push_back(entry.text);
  EXPECT_EQ(errors, (std::vector<std::u16string>{u"WriteLinearizationTable: writing (3, 49) failed",
                                                 u"WriteLinearizationTable: written in part"}));
  const auto accesses = TakeAccesses();
  ASSERT_FALSE(accesses.empty());
  EXPECT_EQ(accesses.back(), (ksm::test::Access{true, 3, 58}));
}

// A point that is no value, or a number of points of another length, keeps the whole table from the
// device: half a table must not reach it.
TEST_F(WritePagesTest, ATableWithAnUnsoundValueWritesNothing) {
  const struct {
    std::u16string points, firstPair, why;
  } cases[] = {
      {u"02", u"0000000000000000ZZZZZZZZZZZZZZZZ",
       u"point 2 for (3, 60): the value 'ZZZZZZZZZZZZZZZZ' is not hexadecimal text of whole bytes"},
      {u"0002", u"00000000000000001111111111111111",
       u"Attribute1 for (3, 54): the value '0002' has 2 bytes where the parameter has 1"},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> values(13, std::u16string(32, u'1'));
    values[0] = c.points;
    values[1] = c.firstPair;
    values[12] = u"Yes";
    CLogger::Instance().ClearEntries();
    EXPECT_EQ(WritePage(u"6", values), (Update{0, u""}));
    EXPECT_TRUE(TakeAccesses().empty());
    EXPECT_EQ(LoggedErrors(), (std::vector<std::pair<std::u16string, std::u16string>>{
                                  {u"WriteLinearizationTable: nothing written", c.why}}));
  }
}

TEST_F(WritePagesTest, CodesWithoutAPageAnswerEmptyAndWriteNothing) {
  for (const char16_t* code : {u"47", u"0", u"91", u"x"})
    EXPECT_EQ(WritePage(code), (Update{0, u""})) << Narrow(code);
  EXPECT_TRUE(TakeAccesses().empty());
}

// The linearization table: number of points, type, "01" opens the table, each point as entry and
// value followed by a pause, "03" closes it.
const std::u16string kNoAttribute(32, u'1');
const std::u16string kNoPoint(16, u'1');

std::vector<std::u16string> Table(std::u16string keepType) {
  std::vector<std::u16string> values(13, kNoAttribute);
  values[0] = u"05";
  values[1] = u"00000000000000001111111111111111";  // both halves always taken
  values[2] = kNoPoint + u"3F8000003F800000";       // its first half is a filler: skipped
  values[3] = kNoPoint + u"4040404040404040";       // a first half from here on is a point
  values[11] = u"40000000400000009999";             // only the first 16 characters count
  values[12] = std::move(keepType);
  return values;
}

TEST_F(WritePagesTest, TheLinearizationTableIsDownloadedPointByPointWithAPauseEach) {
  const auto values = Table(u"Yes");
  timing::ManualClock clock;
  const auto start = timing::Now();
  krn::test::RunWhileAdvancing(clock, ksm::pages::kPointPause / 10, [&] {
    EXPECT_EQ(WritePage(u"6", values), (Update{0, u""}));
  });
  EXPECT_GE(timing::Now() - start, 6 * ksm::pages::kPointPause);
  ExpectAccesses(
      bus_.AccessLog(kAddress),
      ksm::test::ParseAccesses("W 3 54 05, W 3 49 01, W 3 58 01, W 3 55 00, W 3 60 0000000000000000, "
                               "W 3 55 01, W 3 60 1111111111111111, W 3 55 03, W 3 60 3F8000003F800000, "
                               "W 3 55 04, W 3 60 1111111111111111, W 3 55 05, W 3 60 4040404040404040, W 3 "
                               "55 14, W 3 60 4000000040000000, "
                               "W 3 58 03"));
  bus_.ClearAccessLogs();
  krn::test::RunWhileAdvancing(clock, ksm::pages::kPointPause / 10, [&] {
    EXPECT_EQ(WritePage(u"6", Table(u"No")), (Update{0, u""}));
  });
  const auto accesses = TakeAccesses();
  ASSERT_EQ(accesses.size(), 15u);
  EXPECT_EQ(accesses[1], (ksm::test::Access{true, 3, 58}));
}

// The device keeps each point the download wrote under that point's number; the others keep theirs.
TEST_F(WritePagesTest, TheDeviceHoldsEachDownloadedPointUnderItsNumber) {
  EXPECT_EQ(WritePage(u"6", Table(u"Yes")), (Update{0, u""}));
  const std::map<std::size_t, std::u16string> written = {{0, u"0000000000000000"}, {1, u"1111111111111111"},
                                                         {3, u"3F8000003F800000"}, {4, u"1111111111111111"},
                                                         {5, u"4040404040404040"}, {20, u"4000000040000000"}};
  for (std::size_t n = 0; n < sim::kKsmLinearizationPoints; ++n) {
    ASSERT_TRUE(bus_.Write(kAddress, 3, 55, com::BytesToHex({static_cast<std::uint8_t>(n)})).Ok());
    const auto found = written.find(n);
    EXPECT_EQ(SlaveValue(3, 60), found != written.end() ? found->second
                                                        : com::FromUtf8(sim::EntryInitialValue(
                                                              sim::KsmLinearizationTable(3), n, 8)))
        << "point " << n;
  }
}

TEST_F(WritePagesTest, ATableThatCannotBeSplitIsNotDownloadedAtAll) {
  auto values = Table(u"Yes");
  values[5] = u"0123";  // too short for a point: half a table must not reach the device
  EXPECT_EQ(WritePage(u"6", values), (Update{0, u""}));
  EXPECT_TRUE(TakeAccesses().empty());
}

}  // namespace
}  // namespace ksm50::test
