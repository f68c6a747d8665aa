/*
 * Drives simulated slaves through the bus itself and compares the reply, the value the slave then
 * holds and that slave's access log. The fixture's two slaves hold different bytes at slot 3,
 * index 9, so an access that went to the wrong address shows in its answer. Faults and delays are
 * set for one address before the access under test. Where an access blocks, it runs on a second
 * thread while the test releases it, stops it or advances the clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "simulator/bus/simulated_bus.h"
#include "simulator/profiles/test_profile.h"
#include "support/clock_helpers.h"

namespace {

using namespace std::chrono_literals;
using sim::AccessKind;
using sim::AccessRecord;
using sim::BusStatus;

class SimulatedBus : public ::testing::Test {
 protected:
  SimulatedBus() {
    bus.Plug(5, sim::TestDeviceProfile());
    sim::CSimulatedSlave other(0x1234);
    // Two bytes here against the four of the test profile's slave at the same slot and index, so
    // the two answers differ in length too.
    other.SetParameter(3, 9, {0xab, 0x0c});
    bus.Plug(6, std::move(other));
  }
  sim::CSimulatedBus bus;
};

TEST_F(SimulatedBus, AReadAnswersTheSlavesBytesInUpperCaseAndIsLoggedAtThatSlaveOnly) {
  // The bytes ab 0c come back as two digits each, upper case, with the leading zero of 0c kept.
  EXPECT_EQ(bus.Read(6, 3, 9).data, u"AB0C");
  const auto reply = bus.Read(5, 3, 9);
  EXPECT_EQ(reply.status, BusStatus::Ok);
  EXPECT_EQ(reply.data, u"42C80000");
  EXPECT_EQ(bus.AccessLog(5),
            (std::vector<AccessRecord>{{AccessKind::Read, 5, 3, 9, {0x42, 0xC8, 0, 0}, BusStatus::Ok}}));
  // The one record is the first read above; the read at address 5 added nothing here.
  EXPECT_EQ(bus.AccessLog(6).size(), 1u);
}

TEST_F(SimulatedBus, TheObserverSeesEveryLoggedAccessInOrder) {
  std::vector<AccessRecord> seen;
  // The observer refers to a local vector, while the bus is a fixture member that outlives it, so
  // it has to be taken off before the test returns.
  bus.SetAccessObserver([&](const AccessRecord& record) { seen.push_back(record); });
  bus.Read(6, 3, 9);
  bus.Read(7, 1, 1);  // no slave: nothing logged, nothing seen
  bus.Read(5, 3, 9);
  // Joining slave 6's log before slave 5's gives the order of the calls only because the reads ran
  // in that order; reordering them means reordering this.
  std::vector<AccessRecord> logged = bus.AccessLog(6);
  const auto five = bus.AccessLog(5);
  logged.insert(logged.end(), five.begin(), five.end());
  EXPECT_EQ(seen, logged);
  bus.SetAccessObserver({});
  bus.Read(6, 3, 9);
  EXPECT_EQ(seen.size(), 2u);
}

// A refused write has to leave the value alone and still be logged with its refusal.
TEST_F(SimulatedBus, AWriteChangesOnlyAWritableParameterWithWholeBytes) {
  struct Case {
    std::uint8_t slot, index;
    std::u16string data;
    BusStatus status;
    com::Bytes after;
  };
  // The cases run in order on one slave: the first leaves 0A at slot 3, index 55, and the last
  // expects to find it there. Text is judged before length: "None" has an even count of characters
  // but is no hex, so it is BadData, while "42C800" is three sound bytes against four held, so it
  // is WrongLength.
  const Case cases[] = {
      {3, 55, u"0a", BusStatus::Ok, {0x0A}},
      {1, 126, u"FFFF", BusStatus::ReadOnly, {0x0A, 0x1B}},
      {3, 9, u"ABC", BusStatus::BadData, {0x42, 0xC8, 0, 0}},
      {3, 9, u"None", BusStatus::BadData, {0x42, 0xC8, 0, 0}},
      {3, 9, u"", BusStatus::BadData, {0x42, 0xC8, 0, 0}},
      {3, 9, u"42C800", BusStatus::WrongLength, {0x42, 0xC8, 0, 0}},
      {3, 9, u"42C8000000", BusStatus::WrongLength, {0x42, 0xC8, 0, 0}},
      {3, 55, u"0B0B", BusStatus::WrongLength, {0x0A}},
  };
  for (const Case& c : cases) {
    // Without this the log would grow from case to case and the check for exactly one record would
    // fail.
    bus.ClearAccessLogs();
    EXPECT_EQ(bus.Write(5, c.slot, c.index, c.data).status, c.status) << Narrow(c.data);
    EXPECT_EQ(bus.Value(5, c.slot, c.index), c.after) << Narrow(c.data);
    const auto log = bus.AccessLog(5);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, AccessKind::Write);
    EXPECT_EQ(log[0].status, c.status);
  }
  // A slave that lacks the parameter answers UnknownParameter, which differs from the NoSlave of
  // an empty address.
  EXPECT_EQ(bus.Write(5, 9, 9, u"00").status, BusStatus::UnknownParameter);
  EXPECT_EQ(bus.Read(5, 9, 9).status, BusStatus::UnknownParameter);
}

TEST(SimulatedSlave, ATableShowsTheEntryItsSelectorPicksAndKeepsEachEntryWritten) {
  sim::CSimulatedSlave slave;
  // Neither 07 nor EE EE is read back later: AddTable makes the selector start at 0 and the other
  // parameter show entry 0.
  slave.SetParameter(3, 55, {0x07});
  slave.SetParameter(3, 60, {0xEE, 0xEE});
  slave.AddTable(3, 55, 60, {{0x00, 0x00}, {0x01, 0x01}, {0x02, 0x02}});
  sim::CSimulatedBus bus;
  bus.Plug(1, std::move(slave));
  EXPECT_EQ(bus.Read(1, 3, 55).data, u"00");  // the selector starts at entry 0
  EXPECT_EQ(bus.Read(1, 3, 60).data, u"0000");
  ASSERT_TRUE(bus.Write(1, 3, 55, u"02").Ok());
  EXPECT_EQ(bus.Read(1, 3, 60).data, u"0202");
  // This goes into entry 2, the selected one; the length it must match is that entry's two bytes.
  ASSERT_TRUE(bus.Write(1, 3, 60, u"2222").Ok());
  EXPECT_EQ(bus.Write(1, 3, 60, u"22").status, BusStatus::WrongLength);
  // A number that selects no entry is refused, and the selection stays.
  EXPECT_EQ(bus.Write(1, 3, 55, u"03").status, BusStatus::OutOfRange);
  // With three entries the selector takes 0 to 2. Still reading 22 22 after the refused 03 shows
  // that entry 2 stayed selected.
  EXPECT_EQ(bus.Value(1, 3, 60), (com::Bytes{0x22, 0x22}));
  ASSERT_TRUE(bus.Write(1, 3, 55, u"01").Ok());
  EXPECT_EQ(bus.Value(1, 3, 60), (com::Bytes{0x01, 0x01}));
}

TEST(SimulatedSlave, ItsValuesSetOnANewSlaveGiveTheSameSlaveAndOnlyValuesThatFitAreTaken) {
  // Restore fills in values but adds no parameters or entries, so the copy has to start with the
  // same layout as the slave it is taken from.
  const auto make = [] {
    sim::CSimulatedSlave slave;
    slave.SetParameter(3, 55, {0x07});
    slave.SetParameter(3, 60, {0xEE, 0xEE});
    slave.SetParameter(3, 70, {0x10}, false);
    slave.AddTable(3, 55, 60, {{0x00, 0x00}, {0x01, 0x01}});
    return slave;
  };
  sim::CSimulatedBus bus;
  bus.Plug(1, make());
  ASSERT_TRUE(bus.Write(1, 3, 55, u"01").Ok());
  ASSERT_TRUE(bus.Write(1, 3, 60, u"ABCD").Ok());  // entry 1
  // Taken after both writes, so the values hold the selector at 1 and AB CD in entry 1.
  const std::vector<sim::SlaveValue> values = bus.Slave(1)->Values();
  sim::CSimulatedSlave copy = make();
  for (const sim::SlaveValue& value : values) EXPECT_TRUE(copy.Restore(value));
  EXPECT_EQ(copy.Values(), values);
  // Reading AB CD here needs both parts restored: the entry's bytes and the selector that shows
  // it.
  EXPECT_EQ(copy.Value(3, 60), (com::Bytes{0xAB, 0xCD}));
  // A read-only parameter is a value the device keeps too.
  EXPECT_TRUE(copy.Restore({3, 70, {}, {0x11}}));
  EXPECT_EQ(copy.Value(3, 70), (com::Bytes{0x11}));
  // No such parameter or entry, or another length: refused, nothing changed.
  for (const sim::SlaveValue& wrong :
       {sim::SlaveValue{3, 99, {}, {0x01}}, sim::SlaveValue{3, 60, 2, {0x01, 0x01}},
        sim::SlaveValue{3, 60, 0, {0x01}}, sim::SlaveValue{3, 55, {}, {0x01, 0x02}}})
    EXPECT_FALSE(copy.Restore(wrong)) << int(wrong.index);
  EXPECT_FALSE(bus.Slave(2).has_value());
}

TEST_F(SimulatedBus, NothingAnswersWhereNoSlaveIs) {
  // Address 127 can be asked, and answers NoSlave like an empty one, but plugging a slave there
  // throws.
  for (std::uint8_t address : {0, 7, 126, 127, 255}) {
    EXPECT_EQ(bus.Connect(address).status, BusStatus::NoSlave);
    EXPECT_EQ(bus.Read(address, 3, 9).status, BusStatus::NoSlave);
    EXPECT_EQ(bus.Write(address, 3, 9, u"00").status, BusStatus::NoSlave);
    EXPECT_TRUE(bus.AccessLog(address).empty());
  }
  EXPECT_THROW(bus.Plug(127, sim::CSimulatedSlave{}), std::out_of_range);
  EXPECT_TRUE(bus.Unplug(6));
  EXPECT_EQ(bus.Connect(6).status, BusStatus::NoSlave);
  EXPECT_EQ(bus.LiveList(), (std::vector<sim::LiveEntry>{{5, sim::TestDeviceProfile().identNumber}}));
}

TEST_F(SimulatedBus, InjectedFailuresAndAnswersApplyToTheirAddressOnly) {
  bus.FailAccesses(5);
  EXPECT_EQ(bus.Connect(5).status, BusStatus::Failed);
  EXPECT_EQ(bus.Read(5, 3, 9).status, BusStatus::Failed);
  // A failed access ends before the slave is reached, so its log stays empty.
  EXPECT_TRUE(bus.AccessLog(5).empty());
  EXPECT_TRUE(bus.Read(6, 3, 9).Ok());

  bus.ClearInjection(5);
  // The bus hands this text on unchecked, although it is neither hex nor a whole number of bytes,
  // so a caller can be tested with a malformed answer.
  bus.AnswerReadsWith(5, u"XYZ");
  const auto reply = bus.Read(5, 3, 9);
  EXPECT_EQ(reply.status, BusStatus::Ok);
  EXPECT_EQ(reply.data, u"XYZ");
  EXPECT_EQ(bus.AccessLog(5).size(), 1u);  // the slave itself was read
}

TEST_F(SimulatedBus, ADelayedSlaveAnswersOnceTheClockHasPassedTheDelay) {
  // The manual clock has to exist before the start time is taken, so that both readings of
  // timing::Now come from it.
  timing::ManualClock clock;
  bus.DelayAccesses(5, 30ms);
  const auto start = timing::Now();
  // The read blocks until the delay has passed, so the clock must be moved from another thread,
  // here in at least 30 steps of 1 ms.
  krn::test::RunWhileAdvancing(clock, 1ms, [&] { EXPECT_TRUE(bus.Read(5, 3, 9).Ok()); });
  EXPECT_GE(timing::Now() - start, 30ms);
}

TEST_F(SimulatedBus, AHungSlaveAnswersWhenReleasedOrNotAtAllWhenTheCallerStops) {
  bus.HangAccesses(5);
  sim::BusReply released;
  std::thread reader([&] { released = bus.Read(5, 3, 9); });
  // Makes sure the read is already held in the bus; otherwise the release could come before it and
  // the test would not show a held access going on.
  ASSERT_TRUE(bus.WaitForHungAccesses(1, 2s));
  EXPECT_TRUE(bus.Read(6, 3, 9).Ok());  // other slaves go on
  bus.ReleaseHang(5);
  // The reply is a plain variable written by the other thread, so it may be read only after the
  // join.
  reader.join();
  EXPECT_EQ(released.data, u"42C80000");

  bus.HangAccesses(5);
  std::stop_source stop;
  sim::BusReply cancelled;
  std::thread writer([&] { cancelled = bus.Write(5, 3, 55, u"01", stop.get_token()); });
  ASSERT_TRUE(bus.WaitForHungAccesses(1, 2s));
  stop.request_stop();
  writer.join();
  EXPECT_EQ(cancelled.status, BusStatus::Cancelled);
  // The stopped write never reached the slave: the value is still 07 and the log gained no record.
  EXPECT_EQ(bus.Value(5, 3, 55), com::Bytes{0x07});
  EXPECT_EQ(bus.AccessLog(5).size(), 1u);  // the released read only
}

}  // namespace
