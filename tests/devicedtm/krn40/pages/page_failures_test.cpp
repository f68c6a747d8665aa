// What a page command answers when the device is gone, when single parameters fail, when no page
// serves the code, and how page commands of two instances share the bus.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "com/text.h"
#include "page_fixture.h"
#include "simulator/profiles/krn40_profile.h"

namespace krn40::pages::test {
namespace {

const Update kEmptyReply{0, u""};

// The KRN40-P without one parameter: the slave refuses every access to it.
sim::CSimulatedSlave Krn40Without(std::uint8_t slot, std::uint8_t index) {
  sim::CSimulatedSlave slave(sim::kKrn40IdentNumber);
  for (const sim::ProfileRow& row : sim::Krn40Profile().rows)
    if (row.slot != slot || row.index != index)
      slave.SetParameter(row.slot, row.index, *com::HexToBytes(com::FromUtf8(row.initial)));
  return slave;
}

std::vector<std::pair<int, int>> Addresses(const std::vector<sim::AccessRecord>& log) {
  std::vector<std::pair<int, int>> addresses;
  for (const auto& record : log) addresses.emplace_back(record.slot, record.index);
  return addresses;
}

class PageFailures : public PageTest {};

TEST_F(PageFailures, WithTheConnectionLostEveryPageAnswersTheEmptyReplyWithoutTouchingTheDevice) {
  dtm_->Channel().AbortConnections();
  for (const auto& [code, selector] : std::vector<std::pair<std::u16string, std::u16string>>{
           {u"1", u""}, {u"3", u"2"}, {u"15", u"20"}, {u"18", u""}, {u"46", u""}}) {
    SCOPED_TRACE(Narrow(code));
    EXPECT_EQ(ReadCommand(code, {selector}), kEmptyReply);
  }
  EXPECT_EQ(WriteCommand(u"1", {u"41424344"}), kEmptyReply);
  EXPECT_TRUE(TakeAccesses().empty());
}

TEST(PageFailuresWithoutDevice, APageReadBeforeAnyConnectionAnswersTheEmptyReply) {
  sim::CSimulatedBus bus;  // nothing answers at the address: the connect command fails
  PageDtm dtm(bus, 9, u"KRN40_1");
  dtm.SetCommunication(false);
  ASSERT_TRUE(dtm.Read(u"1"));
  EXPECT_EQ(dtm.WaitForUpdates(1), (std::vector<Update>{kEmptyReply}));
}

struct FailingParameter {
  std::u16string code;
  std::u16string selector;
  std::uint8_t slot, index;
  std::size_t element;  // the reply element that carries it
};

TEST_F(PageFailures, AFailedParameterEmptiesOnlyItsOwnElementAndThePageGoesOn) {
  const FailingParameter cases[] = {
      {u"2", u"", 2, 140, 6},    // read first, answered last
      {u"30", u"", 30, 46, 0},   // read second, answered first
      {u"27", u"", 30, 43, 0},   // read last, answered first
      {u"10", u"5", 5, 41, 1},   // in the selected block
      {u"18", u"", 25, 26, 11},  // one block of the overview
      {u"6", u"3", 3, 50, 0},    // the page's only parameter
  };
  for (const FailingParameter& c : cases) {
    SCOPED_TRACE(Narrow(c.code));
    const auto [code, document] = ReadCommand(c.code, {c.selector});  // whole device: the reference
    const auto reference = ReplyElements(document);
    const auto reads = Addresses(TakeAccesses());

    bus_.Plug(kAddress, Krn40Without(c.slot, c.index));
    const auto [failedCode, failedDocument] = ReadCommand(c.code, {c.selector});
    bus_.Plug(kAddress, sim::Krn40Profile());

    EXPECT_EQ(failedCode, code);
    EXPECT_EQ(Addresses(TakeAccesses()), reads);
    auto expected = reference;
    ASSERT_LT(c.element, expected.size());
    EXPECT_FALSE(expected[c.element].value.empty());
    expected[c.element].value.clear();
    EXPECT_EQ(ReplyElements(failedDocument), expected);
  }
}

TEST_F(PageFailures, WhenEveryReadFailsAllElementsGoOutEmptyWithThePagesCode) {
  bus_.FailAccesses(kAddress);
  const auto [code, document] = ReadCommand(u"14", {u"5"});
  EXPECT_EQ(code, 1400);
  EXPECT_EQ(ReplyElements(document), (std::vector<TagValue>{{u"Target", u""},
                                                            {u"Actual", u""},
                                                            {u"SetpointRemoteStation", u""},
                                                            {u"RcasOutToRemoteStation", u""}}));
}

TEST_F(PageFailures, ACodeNoPageServesAnswersTheEmptyReplyWithoutDeviceAccess) {
  for (const std::u16string code : {u"58", u"0", u"-1", u"", u"abc", u"2147483648", u"4600"}) {
    SCOPED_TRACE(Narrow(code));
    EXPECT_EQ(ReadCommand(code), kEmptyReply);
  }
  for (const std::u16string code : {u"7", u"0", u"47", u"-3"}) {
    SCOPED_TRACE("write " + Narrow(code));
    EXPECT_EQ(WriteCommand(code, {u"01", u"02", u"03"}), kEmptyReply);
  }
  EXPECT_TRUE(TakeAccesses().empty());
}

TEST_F(PageFailures, TheCodeIsReadAsTheLeadingDecimalNumberOfItsText) {
  for (const std::u16string code : {u" 12", u"+12", u"12abc", u"012"}) {
    SCOPED_TRACE(Narrow(code));
    EXPECT_EQ(ReadCommand(code, {u"5"}).first, 1200);
  }
}

// The device-access lock is one per library: while a page of one instance waits for its device, a
// page of another instance does not reach its own device.
TEST(PageLock, PageCommandsOfTwoInstancesRunOneAfterTheOther) {
  constexpr std::uint8_t kFirst = 5, kSecond = 6;
  sim::CSimulatedBus bus;
  bus.Plug(kFirst, sim::Krn40Profile());
  bus.Plug(kSecond, sim::Krn40Profile());
  PageDtm first(bus, kFirst, u"KRN40_1");
  PageDtm second(bus, kSecond, u"KRN40_2");
  first.SetCommunication();
  second.SetCommunication();
  bus.ClearAccessLogs();

  bus.HangAccesses(kFirst);
  ASSERT_TRUE(first.Read(u"1"));
  ASSERT_TRUE(bus.WaitForHungAccesses(1, std::chrono::seconds(5)));
  ASSERT_TRUE(second.Read(u"1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(bus.AccessLog(kSecond).empty()) << "the second page ran beside the first";
  EXPECT_TRUE(second.Updates().empty());

  bus.ReleaseHang(kFirst);
  bus.ClearInjection(kFirst);
  EXPECT_EQ(first.WaitForUpdates(1).front().first, 100);
  EXPECT_EQ(second.WaitForUpdates(1).front().first, 100);
  EXPECT_EQ(bus.AccessLog(kFirst).size(), 8u);
  EXPECT_EQ(bus.AccessLog(kSecond).size(), 8u);
}

}  // namespace
}  // namespace krn40::pages::test
