// Faults a simulated slave shows on purpose: one parameter answered with an error or with bytes of
// another length, a slave that falls silent after some accesses, and the live-list queries the bus logs.
#include <gtest/gtest.h>

#include "simulator/bus/simulated_bus.h"
#include "simulator/profiles/test_profile.h"

namespace {

using sim::AccessKind;
using sim::AccessRecord;
using sim::BusStatus;

class BusFaults : public ::testing::Test {
 protected:
  BusFaults() {
    for (std::uint8_t address : {5, 6}) bus.Plug(address, sim::TestDeviceProfile());
  }
  sim::CSimulatedBus bus;
};

TEST_F(BusFaults, AFailingParameterAnswersAnErrorAtItsAddressOnlyAndIsLogged) {
  const auto before = bus.Value(5, 3, 9);
  bus.FailParameter(5, 3, 9);
  EXPECT_EQ(bus.Read(5, 3, 9).status, BusStatus::Refused);
  EXPECT_EQ(bus.Write(5, 3, 9, u"01020304").status, BusStatus::Refused);
  EXPECT_EQ(bus.Value(5, 3, 9), before);  // the refused write changed nothing
  EXPECT_EQ(bus.AccessLog(5),
            (std::vector<AccessRecord>{{AccessKind::Read, 5, 3, 9, {}, BusStatus::Refused},
                                       {AccessKind::Write, 5, 3, 9, {1, 2, 3, 4}, BusStatus::Refused}}));
  EXPECT_TRUE(bus.Read(6, 3, 9).Ok());
  EXPECT_TRUE(bus.Connect(5).Ok());
}

// A sound slave answers every read with its parameter's length; this fault makes one answer another.
TEST_F(BusFaults, AParameterAnsweredWithOtherBytesAnswersThemAtItsAddressOnly) {
  const auto before = bus.Value(5, 3, 9);
  bus.AnswerParameterWith(5, 3, 9, {0x01, 0x02, 0x03, 0x04, 0x05});
  const sim::BusReply reply = bus.Read(5, 3, 9);
  EXPECT_TRUE(reply.Ok());
  EXPECT_EQ(reply.data, u"0102030405");
  EXPECT_EQ(bus.AccessLog(5),
            (std::vector<AccessRecord>{{AccessKind::Read, 5, 3, 9, {1, 2, 3, 4, 5}, BusStatus::Ok}}));
  EXPECT_EQ(bus.Value(5, 3, 9), before);  // what the slave holds is unchanged
  EXPECT_EQ(bus.Read(6, 3, 9).data, com::BytesToHex(*before));
  bus.ClearInjection(5);
  EXPECT_EQ(bus.Read(5, 3, 9).data, com::BytesToHex(*before));
}

TEST_F(BusFaults, AVanishingSlaveAnswersItsCountThenNothingAndLeavesTheLiveList) {
  bus.VanishAfter(5, 2);
  EXPECT_TRUE(bus.Read(5, 3, 9).Ok());
  EXPECT_EQ(bus.LiveList().size(), 2u);
  EXPECT_TRUE(bus.Write(5, 3, 9, u"42C80000").Ok());
  EXPECT_EQ(bus.Read(5, 3, 9).status, BusStatus::NoSlave);
  EXPECT_EQ(bus.Write(5, 3, 9, u"42C80000").status, BusStatus::NoSlave);
  EXPECT_EQ(bus.Connect(5).status, BusStatus::NoSlave);
  EXPECT_EQ(bus.AccessLog(5).back().status, BusStatus::NoSlave);
  EXPECT_EQ(bus.LiveList(), (std::vector<sim::LiveEntry>{{6, sim::TestDeviceProfile().identNumber}}));
  bus.ClearInjection(5);
  EXPECT_TRUE(bus.Read(5, 3, 9).Ok());
}

TEST_F(BusFaults, OnlyALiveListQueryIsLogged) {
  bus.LiveList();
  EXPECT_TRUE(bus.LiveListQueries().empty());
  EXPECT_EQ(bus.QueryLiveList(), bus.LiveList());
  EXPECT_EQ(bus.LiveListQueries(), (std::vector<std::vector<sim::LiveEntry>>{bus.LiveList()}));
}

}  // namespace
