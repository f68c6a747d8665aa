// Every read page against the simulated KHX70-PP: what reaches the device, in order, and what the
// control receives, with the device's own values.
#include <tuple>

#include "com/text.h"
#include "khx70_fixture.h"
#include "read_page_cases.h"
#include "simulator/profiles/khx70_profile.h"

namespace khx70::test {
namespace {

// Reduces the bus log to addresses so that it can be compared with a page's expected reads. An
// access of another kind is reported as a failure but stays in the list, so the sequence
// comparison still shows where it happened.
std::vector<Parameter> ReadsOf(const std::vector<sim::AccessRecord>& accesses) {
  std::vector<Parameter> reads;
  for (const auto& access : accesses) {
    EXPECT_EQ(access.kind, sim::AccessKind::Read);
    reads.push_back({access.slot, access.index});
  }
  return reads;
}

// Each ReadCase runs through both tests below, once with the full device and once with a parameter
// removed.
class ReadPages : public Khx70Test, public testing::WithParamInterface<ReadCase> {
 protected:
  // Takes the expected texts from the simulated device, so it needs the device that the test
  // actually ran against. An element is empty if it has no source or if its source is the missing
  // parameter. For page 28 without (3, 27), that is SVVal2 as well as the two WireComp elements.
  // The check that a source exists comes first, since an absent source also differs from the
  // missing one and would then be dereferenced.
  std::vector<TagValue> Expected(const ReadCase& page, std::optional<Parameter> missing = std::nullopt) {
    std::vector<TagValue> elements;
    for (const ExpectedElement& e : page.reply)
      elements.push_back(
          {e.tag, e.from && e.from != missing ? SlaveValue(e.from->slot, e.from->index) : u""});
    return elements;
  }
  // The KHX70-PP without one parameter: its read fails.
  void PlugWithout(Parameter missing) {
    const sim::DeviceProfile& full = sim::Khx70Profile();
    // Starting from an empty list makes each call remove exactly one parameter from the full
    // profile, not one more than the call before.
    rows_.clear();
    for (const sim::ProfileRow& row : full.rows)
      if (!(row.slot == missing.slot && row.index == missing.index)) rows_.push_back(row);
    profile_ = sim::DeviceProfile{full.name, full.identNumber, rows_};
    // The device has to be in place before the test connects.
    bus_.Plug(kAddress, profile_);
  }

 private:
  // The reduced rows and profile are members so that they outlive PlugWithout and last as long as
  // the test.
  std::vector<sim::ProfileRow> rows_;
  sim::DeviceProfile profile_;
};

TEST_P(ReadPages, ReadTheirParametersInOrderAndAnswerTheDeviceValues) {
  const ReadCase& page = GetParam();
  Connect();
  const auto [code, document] = ReadCommand(com::FormatDecimal(page.code));
  EXPECT_EQ(code, page.code * 100);
  // Comparing whole sequences also catches an additional, repeated or reordered read, not just a
  // missing one.
  EXPECT_EQ(ReadsOf(TakeAccesses()), page.reads);
  EXPECT_EQ(ReplyElements(document), Expected(page));
}

// A parameter the device refuses empties its own element only; the other reads still run.
TEST_P(ReadPages, AFailedReadLeavesOnlyItsElementEmpty) {
  const ReadCase& page = GetParam();
  // The last read is not necessarily the last element. Page 2 ends with (1, 140), which fills
  // PHYGSDIdentNumSelector, and PHYDevAdd after it must still carry its value from the first read.
  const Parameter missing = page.reads.back();
  PlugWithout(missing);
  Connect();
  const auto [code, document] = ReadCommand(com::FormatDecimal(page.code));
  EXPECT_EQ(code, page.code * 100);
  // The full list is expected even now, because the refused read is logged as well.
  EXPECT_EQ(ReadsOf(TakeAccesses()), page.reads);
  EXPECT_EQ(ReplyElements(document), Expected(page, missing));
}

// The names come from the codes, for example Read28, so that a failure points to its page.
INSTANTIATE_TEST_SUITE_P(AllCodes, ReadPages, testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return "Read" + std::to_string(info.param.code); });

using ReadDispatch = Khx70Test;

TEST_F(ReadDispatch, CodesWithoutAPageAnswerCodeZeroAndTouchNothing) {
  Connect();
  // Numbers between and beyond the pages, a negative number and texts that are no number all get
  // the same answer. None of them may be mistaken for a page, which would answer with a hundred
  // times its code.
  for (const std::u16string code : {u"0", u"5", u"12", u"38", u"-3", u"abc", u""}) {
    SCOPED_TRACE(Narrow(code));
    EXPECT_EQ(ReadCommand(code), (Update{0, u""}));
    EXPECT_TRUE(TakeAccesses().empty());
  }
}

TEST_F(ReadDispatch, ADisconnectedDeviceAnswersCodeZeroWithoutAnyRead) {
  ASSERT_TRUE(bus_.Unplug(kAddress));
  Connect(false);
  for (const std::u16string code : {u"1", u"28", u"35", u"37"}) {
    SCOPED_TRACE(Narrow(code));
    // The two attributes are a valid choice for code 35, so the zero answer comes from the lost
    // connection and not from refused names. The pages with fixed reads do not need them.
    EXPECT_EQ(ReadCommand(code, {u"Transducer 1", u"Primary Value"}), (Update{0, u""}));
  }
  EXPECT_EQ(Core().GetStateText(), u"Disconnected");
}

// Read 35: the block name and the parameter name choose one parameter, whole and case-sensitive.
using ParamChoice = std::tuple<std::u16string, std::u16string, std::optional<Parameter>>;
// A tuple holds the block name, the parameter name and the address they select. No address means
// that the pair must be refused.
class ParamValue : public Khx70Test, public testing::WithParamInterface<ParamChoice> {};

TEST_P(ParamValue, ReadsTheChosenParameterOrIsRefused) {
  const auto& [block, name, chosen] = GetParam();
  Connect();
  if (!chosen) {
    // Names that name no parameter: refused, nothing read.
    EXPECT_EQ(Read(u"35", RequestDocument({block, name}, 11)), E_INVALIDARG);
    EXPECT_TRUE(TakeAccesses().empty());
    return;
  }
  const auto [code, document] = ReadCommand(u"35", {block, name});
  EXPECT_EQ(code, 3500);
  EXPECT_EQ(ReadsOf(TakeAccesses()), std::vector<Parameter>{*chosen});
  EXPECT_EQ(ReplyElements(document),
            (std::vector<TagValue>{{u"ParamValue", SlaveValue(chosen->slot, chosen->index)}}));
}

// The block name fixes the slot: Transducer 1 and 2 give slots 3 and 4, Analog Input 1 and 2 give
// 1 and 2. The refused pairs include a name in the wrong case, names that exist only for the other
// kind of block and a block name with a trailing blank.
INSTANTIATE_TEST_SUITE_P(Choices, ParamValue,
                         testing::Values(ParamChoice{u"Transducer 1", u"Target Mode", Parameter{3, 21}},
                                         ParamChoice{u"Transducer 2", u"Sensor Type", Parameter{4, 30}},
                                         ParamChoice{u"Transducer 1", u"Sensor Connection", Parameter{3, 52}},
                                         ParamChoice{u"Transducer 2", u"Primary Value", Parameter{4, 24}},
                                         ParamChoice{u"Transducer 1", u"Secondary Value 1", Parameter{3, 26}},
                                         ParamChoice{u"Transducer 2", u"Secondary Value 2", Parameter{4, 27}},
                                         ParamChoice{u"Transducer 1", u"Cal Point Hi", Parameter{3, 79}},
                                         ParamChoice{u"Transducer 2", u"Cal Point Lo", Parameter{4, 80}},
                                         ParamChoice{u"Transducer 1", u"Secondary Value", Parameter{3, 49}},
                                         ParamChoice{u"Analog Input 1", u"Out", Parameter{1, 26}},
                                         ParamChoice{u"Analog Input 2", u"Out", Parameter{2, 26}},
                                         ParamChoice{u"Transducer 1", u"target mode", std::nullopt},
                                         ParamChoice{u"Transducer 1", u"Out", std::nullopt},
                                         ParamChoice{u"Analog Input 1", u"Primary Value", std::nullopt},
                                         ParamChoice{u"Transducer 1 ", u"Primary Value", std::nullopt},
                                         ParamChoice{u"None", u"None", std::nullopt},
                                         ParamChoice{u"", u"", std::nullopt}));

TEST_F(ReadDispatch, EachQueuedReadKeepsItsOwnAttributes) {
  Connect();
  // Updates that arrived earlier are skipped by position, so the two replies are found at before
  // and before + 1.
  const std::size_t before = ControlUpdates().size();
  // Both requests are queued before the worker runs either: each reply answers its own request.
  ASSERT_EQ(Read(u"35", RequestDocument({u"Transducer 1", u"Primary Value"}, 11)), S_OK);
  ASSERT_EQ(Read(u"35", RequestDocument({u"Analog Input 2", u"Out"}, 11)), S_OK);
  ASSERT_TRUE(control_->WaitForUpdates(before + 2));
  const auto updates = ControlUpdates();
  // The wait only shows that the replies arrived. The exact count also rules out an additional
  // one, and the checks below need both entries to exist.
  ASSERT_EQ(updates.size(), before + 2);
  EXPECT_EQ(ReplyElements(updates[before].second),
            (std::vector<TagValue>{{u"ParamValue", SlaveValue(3, 24)}}));
  EXPECT_EQ(ReplyElements(updates[before + 1].second),
            (std::vector<TagValue>{{u"ParamValue", SlaveValue(2, 26)}}));
}

}  // namespace
}  // namespace khx70::test
