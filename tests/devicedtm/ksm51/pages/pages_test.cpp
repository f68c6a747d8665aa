// The KSM50 page sources as KSM51PDTM runs them against a simulated KSM51-P: every page of the
// KSM50-P that the KSM51-P has, with the transducer in slot 2, the display in slot 3, and without
// the totalizer and the rows the KSM51-P lacks; the parameter monitor without the totalizer names.
#include <algorithm>
#include <set>

#include "ksm51_fixture.h"
#include "read_page_cases.h"
#include "write_page_cases.h"

namespace ksm51::test {
namespace {

using ksm::test::ExpectedAccess;
using ksm::test::ExpectedRow;
using ksm::test::ReplyElements;
using ksm::test::TagValue;
using ksm::test::Update;

// Read and write codes of the KSM50-P that reach no page on the KSM51-P.
const std::set<int> kReadCodesWithoutPage = {21, 22, 23, 24, 25, 28, 42, 58};
const std::set<int> kWriteCodesWithoutPage = {17, 18, 19, 20, 21, 46};
// KSM50-P rows the KSM51-P's pages do not have: its parameter at transducer index 95 is another.
const std::set<std::u16string> kKsm50OnlyTags = {u"TRDRemoteSealNumber",
                                                 u"TRDDrainVentMaterial",
                                                 u"TRDFlowLinSqrt",
                                                 u"TRDLowFlowCutOff",
                                                 u"TRDCap_Hi",
                                                 u"TRDCap_Lo",
                                                 u"TOTOut",
                                                 u"TOTOutUnit"};

// The KSM51-P's slot of a KSM50-P slot: transducer 3 -> 2, display 4 -> 3.
int Ksm51Slot(int slot) {
  return slot == 3 ? 2 : slot == 4 ? 3 : slot;
}

class PagesTest : public Ksm51Test {
 protected:
  void SetUp() override { Connect(); }
};

TEST_F(PagesTest, EveryReadPageReadsTheKsm51ParametersUnderTheKsm50Tags) {
  for (const ksm50::test::ReadPageCase& c : ksm50::test::ReadPageCases()) {
    if (kReadCodesWithoutPage.count(c.code)) continue;
    SCOPED_TRACE("read code " + std::to_string(c.code));
    std::vector<ExpectedRow> rows;
    std::set<std::pair<int, int>> dropped;
    for (ExpectedRow row : ksm::test::ParseRows(c.rows)) {
      if (kKsm50OnlyTags.count(row.tag)) {
        dropped.insert({row.slot, row.index});
        continue;
      }
      row.slot = Ksm51Slot(row.slot);
      rows.push_back(row);
    }
    if (c.code == 46) rows.push_back({u"TRDMeasuredType", 2, 95});
    std::vector<ExpectedAccess> accesses;
    if (c.accesses) {
      for (ExpectedAccess access : ksm::test::ParseAccesses(c.accesses)) {
        if (dropped.count({access.access.slot, access.access.index})) continue;
        access.access.slot = Ksm51Slot(access.access.slot);
        accesses.push_back(access);
      }
    } else {
      accesses = ksm::test::ReadsOf(rows);
    }
    ExpectReadPage(c.code, rows, accesses);
  }
}

TEST_F(PagesTest, EveryWritePageWritesTheKsm51Parameters) {
  std::vector<std::u16string> values;
  for (int k = 1; k <= 22; ++k)
    values.push_back(u"0" + com::FormatDecimal(k % 10) + u"A" + com::FormatDecimal(k / 10));
  for (const ksm50::test::WritePageCase& c : ksm50::test::WritePageCases()) {
    SCOPED_TRACE("write code " + std::to_string(c.code));
    std::vector<ExpectedAccess> writes;
    if (!kWriteCodesWithoutPage.count(c.code)) {
      for (ExpectedAccess write : ksm::test::ParseAccesses(c.writes)) {
        // The square-root point, low-flow cut-off, seal number and drain material are the KSM50-P's.
        const std::pair<int, int> at{write.access.slot, write.access.index};
        if (at == std::pair{3, 53} || at == std::pair{3, 52} || at == std::pair{3, 95} ||
            at == std::pair{3, 91})
          continue;
        write.access.slot = Ksm51Slot(write.access.slot);
        writes.push_back(write);
      }
    }
    if (c.code == 37) writes.push_back({{true, 2, 95}, "A10"});  // the measured type, last
    ExpectWritePage(c.code, writes, values);
  }
}

TEST_F(PagesTest, TheLinearizationTableGoesToTheTransducerInSlotTwo) {
  std::vector<std::u16string> values(13, std::u16string(32, u'1'));
  values[0] = u"02";
  values[1] = u"00000000000000003F8000003F800000";
  values[12] = u"No";
  EXPECT_EQ(WritePage(u"6", values), (Update{0, u""}));
  ExpectAccesses(
      bus_.AccessLog(kAddress),
      ksm::test::ParseAccesses("W 2 54 02, W 2 58 01, W 2 55 00, W 2 60 0000000000000000, W 2 55 01, "
                               "W 2 60 3F8000003F800000, W 2 58 03"));
}

TEST_F(PagesTest, TheParameterMonitorKnowsNoTotalizerName) {
  struct Case {
    const char16_t* block;
    const char16_t* name;
    const char* access;
  };
  const Case cases[] = {
      {u"Totalizer", u"Target Mode", nullptr},
      {u"Transducer", u"Target Mode", "R 2 21"},
      {u"", u"Total", nullptr},
      {u"", u"PV%", "R 2 125"},
      {u"", u"Mode Block", "R 2 22"},
      {u"Analog Input", u"Hi Lim", "R 1 39"},
      {u"", u"Low Flow Cut Off", "R 2 52"},
      {u"Totalizer", u"Channel", nullptr},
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

TEST_F(PagesTest, CodesOfKsm50OnlyPagesAnswerEmptyAndReachNoDevice) {
  for (int code : kReadCodesWithoutPage)
    EXPECT_EQ(ReadPage(com::FormatDecimal(code)), (Update{0, u""})) << code;
  for (int code : kWriteCodesWithoutPage)
    EXPECT_EQ(WritePage(com::FormatDecimal(code)), (Update{0, u""})) << code;
  EXPECT_TRUE(TakeAccesses().empty());
}

}  // namespace
}  // namespace ksm51::test
