// The device side of DP-V1 access against simulated slaves, through the simulated parent channel:
// what reaches which slave, and how every failure ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "dtmbase/dpv1/communication_provider.h"
#include "dtmbase/dpv1/dpv1_access_synchron.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"
#include "simulator/channel/simulated_channel.h"
#include "simulator/profiles/test_profile.h"
#include "support/clock_helpers.h"
#include "tests/platform/dtmbase/dpv1/dpv1_test_support.h"

namespace {

using namespace std::chrono_literals;
using sim::AccessKind;
using sim::AccessRecord;
using sim::BusStatus;
using RequestKind = sim::CSimulatedChannel::RequestKind;

constexpr auto kAnswerLimit = 300ms;

// One device DTM's DP-V1 stack on the channel.
struct DeviceSide {
  explicit DeviceSide(com::ComPtr<fdt::IFdtCommunication> channel) : status(std::move(channel)) {
    provider.Initialize(&status);
    access.Bind(provider);
    access.SetResponseTimeout(kAnswerLimit);
    utilities.Bind(access);
  }
  CDTMStatusStub status;
  CCommunicationProvider provider;
  CDPV1AccessSynchron access;
  CProfibusPAUtilities utilities;
};

class PaUtilitiesOnTheBus : public ::testing::Test {
 protected:
  PaUtilitiesOnTheBus() {
    bus.Plug(5, sim::TestDeviceProfile());
    sim::CSimulatedSlave neighbour(0x1234);
    neighbour.SetParameter(3, 9, {0xDD, 0xDD, 0xDD, 0xDD});
    neighbour.SetParameter(3, 55, {0xEE});
    bus.Plug(6, std::move(neighbour));
  }
  void Connect(std::uint8_t address = 5) {
    device.utilities.OpenDeviceConnection(address, 0, u"PT 101");
    ASSERT_TRUE(device.utilities.IsConnected());
  }
  // Runs a parameter access as a device DTM's worker does, holding its library's device lock, and
  // checks that the lock is free again once the access has ended.
  std::uint16_t UnderDeviceLock(const std::function<void()>& call) {
    std::uint16_t code = 0;
    std::thread worker([&] {
      std::lock_guard lock(deviceLock);
      code = CodeOf(call);
    });
    worker.join();
    EXPECT_TRUE(deviceLock.try_lock());
    deviceLock.unlock();
    return code;
  }
  std::size_t TransactionsSent() const {
    std::size_t count = 0;
    for (const auto& request : channel->Requests()) count += request.kind == RequestKind::Transaction;
    return count;
  }

  sim::CSimulatedBus bus;
  com::ComPtr<sim::CSimulatedChannel> channel = sim::CSimulatedChannel::Create(bus);
  DeviceSide device{channel};
  std::mutex deviceLock;
};

TEST_F(PaUtilitiesOnTheBus, AReadReachesTheRightSlaveAtTheRightParameter) {
  Connect();
  EXPECT_EQ(device.utilities.ReadFromDevice(3, 9), u"42C80000");
  EXPECT_EQ(device.utilities.ReadFromDevice(1, 118), u"54455354204445564943452020202020");
  EXPECT_EQ(bus.AccessLog(5), (std::vector<AccessRecord>{
                                  {AccessKind::Read, 5, 3, 9, {0x42, 0xC8, 0x00, 0x00}, BusStatus::Ok},
                                  {AccessKind::Read, 5, 1, 118, *bus.Value(5, 1, 118), BusStatus::Ok},
                              }));
  EXPECT_TRUE(bus.AccessLog(6).empty());
}

TEST_F(PaUtilitiesOnTheBus, AWriteReachesTheRightSlaveAndReadsBackInUpperCase) {
  Connect(6);
  device.utilities.WriteToDevice(3, 55, u"0a");
  EXPECT_EQ(bus.Value(6, 3, 55), com::Bytes{0x0A});
  EXPECT_EQ(bus.Value(5, 3, 55), com::Bytes{0x07});
  EXPECT_EQ(device.utilities.ReadFromDevice(3, 55), u"0A");
  EXPECT_EQ(bus.AccessLog(6).front(), (AccessRecord{AccessKind::Write, 6, 3, 55, {0x0A}, BusStatus::Ok}));
  EXPECT_TRUE(bus.AccessLog(5).empty());
}

TEST_F(PaUtilitiesOnTheBus, EveryFailureEndsAsTheBaseLibrarysExceptionWithNoLockHeld) {
  struct Case {
    const char* what;
    std::function<void(sim::CSimulatedBus&)> inject;
    std::function<void(CProfibusPAUtilities&)> access;
    std::uint16_t code;
  };
  const auto read = [](CProfibusPAUtilities& u) { u.ReadFromDevice(3, 9); };
  const auto none = [](sim::CSimulatedBus&) {};
  const Case cases[] = {
      {"absent slave", none, [](CProfibusPAUtilities& u) { u.OpenDeviceConnection(7); },
       ERR_FDT_COMMUNICATION},
      {"unknown parameter", none, [](CProfibusPAUtilities& u) { u.ReadFromDevice(9, 9); },
       ERR_FDT_COMMUNICATION},
      {"read-only parameter", none, [](CProfibusPAUtilities& u) { u.WriteToDevice(1, 126, u"FFFF"); },
       ERR_FDT_COMMUNICATION},
      {"failing slave", [](sim::CSimulatedBus& b) { b.FailAccesses(5); }, read, ERR_FDT_COMMUNICATION},
      {"answer that is no hex", [](sim::CSimulatedBus& b) { b.AnswerReadsWith(5, u"ABC"); }, read,
       ERR_FDT_COMMUNICATION},
      {"hung slave", [](sim::CSimulatedBus& b) { b.HangAccesses(5); }, read, ERR_NO_RESPONSE},
  };
  Connect();
  timing::ManualClock clock;
  for (const Case& c : cases) {
    c.inject(bus);
    std::uint16_t code = 0;
    const auto access = [&] { code = UnderDeviceLock([&] { c.access(device.utilities); }); };
    // The held clock lets no answer limit pass, however slow the machine, except where the case is
    // the limit passing.
    if (c.code == ERR_NO_RESPONSE)
      krn::test::RunWhileAdvancing(clock, kAnswerLimit / 4, access);
    else
      access();
    EXPECT_EQ(code, c.code) << c.what;
    bus.ClearInjection(5);
    ASSERT_TRUE(channel->WaitIdle(2s)) << c.what;
    if (!device.utilities.IsConnected()) Connect();
    EXPECT_EQ(device.utilities.ReadFromDevice(1, 134), u"00") << c.what;
  }
}

// The slave did the work, but the answer reports an error: the request still fails.
TEST_F(PaUtilitiesOnTheBus, AnAnswerWithAnErrorCodeFailsTheRequest) {
  Connect();
  channel->SetAnswerErrorCode(u"000100");
  EXPECT_EQ(CodeOf([&] { device.utilities.ReadFromDevice(3, 9); }), ERR_DPV1_ERROR_CODE);
  EXPECT_EQ(CodeOf([&] { device.utilities.WriteToDevice(3, 55, u"01"); }), ERR_DPV1_ERROR_CODE);
  channel->SetAnswerErrorCode(u"000000");
  EXPECT_EQ(device.utilities.ReadFromDevice(3, 55), u"01");
}

// As a PA device does, the slave refuses a write of another length than its parameter's with the
// DP-V1 error "write length error" (0xB1), and keeps its value.
TEST_F(PaUtilitiesOnTheBus, AWriteOfAnotherLengthIsRefusedWithTheDevicesError) {
  Connect();
  for (const std::u16string value : {u"01", u"42C8000000"}) {
    EXPECT_EQ(UnderDeviceLock([&] { device.utilities.WriteToDevice(3, 9, value); }), ERR_DPV1_ERROR_CODE)
        << Narrow(value);
  }
  EXPECT_EQ(bus.Value(5, 3, 9), (com::Bytes{0x42, 0xC8, 0, 0}));
  for (const sim::AccessRecord& record : bus.AccessLog(5)) EXPECT_EQ(record.status, BusStatus::WrongLength);
  EXPECT_EQ(sim::RefusalOf(BusStatus::WrongLength)->errorCode1, 0xB1);
  EXPECT_STREQ(sim::RefusalOf(BusStatus::WrongLength)->name, "write length error");
}

TEST_F(PaUtilitiesOnTheBus, AMalformedWriteValueNeverReachesTheSlave) {
  Connect();
  for (const std::u16string value : {u"None", u"", u"ABC", u"0G", u"0A 1B"}) {
    EXPECT_EQ(UnderDeviceLock([&] { device.utilities.WriteToDevice(1, 118, value); }), ERR_INVALID_XML)
        << Narrow(value);
  }
  EXPECT_EQ(TransactionsSent(), 0u);
  EXPECT_TRUE(bus.AccessLog(5).empty());
}

// The answer to a read that timed out comes after all; the next read must not take it for its own.
TEST_F(PaUtilitiesOnTheBus, ALateAnswerIsNotTakenForTheNextRead) {
  Connect();
  bus.HangAccesses(5);
  EXPECT_EQ(CodeOf([&] { device.utilities.ReadFromDevice(3, 9); }), ERR_NO_RESPONSE);
  bus.ReleaseHang(5);
  ASSERT_TRUE(channel->WaitIdle(2s));
  EXPECT_EQ(device.utilities.ReadFromDevice(1, 134), u"00");
  EXPECT_EQ(bus.AccessLog(5).size(), 2u);
}

TEST_F(PaUtilitiesOnTheBus, TheParentsAbortEndsTheConnection) {
  Connect();
  channel->AbortConnections();
  EXPECT_FALSE(device.utilities.IsConnected());
  EXPECT_EQ(CodeOf([&] { device.utilities.ReadFromDevice(3, 9); }), ERR_NO_RESPONSE);
  EXPECT_EQ(TransactionsSent(), 0u);
}

TEST_F(PaUtilitiesOnTheBus, ReleasingTheProviderDisconnectsFromTheChannel) {
  Connect();
  EXPECT_EQ(channel->ConnectionCount(), 1u);
  device.provider.Release();
  EXPECT_EQ(channel->ConnectionCount(), 0u);
  EXPECT_EQ(channel->Requests().back().kind, RequestKind::Disconnect);
  EXPECT_FALSE(device.utilities.IsConnected());
}

// Two device DTMs under one channel: each reaches its own slave, whatever the interleaving.
TEST_F(PaUtilitiesOnTheBus, TwoDevicesOnOneChannelEachReachTheirOwnSlave) {
  Connect(5);
  DeviceSide other(channel);
  other.utilities.OpenDeviceConnection(6);
  constexpr int kReads = 40;
  std::thread first([&] {
    for (int i = 0; i < kReads; ++i) EXPECT_EQ(device.utilities.ReadFromDevice(3, 9), u"42C80000");
  });
  std::thread second([&] {
    for (int i = 0; i < kReads; ++i) EXPECT_EQ(other.utilities.ReadFromDevice(3, 9), u"DDDDDDDD");
  });
  first.join();
  second.join();
  EXPECT_EQ(bus.AccessLog(5).size(), std::size_t(kReads));
  EXPECT_EQ(bus.AccessLog(6).size(), std::size_t(kReads));
}

// A frame closes its channel before its bus goes, while a device's read is held on the bus and a
// device side still holds the channel: the held access ends unanswered, the read fails by its limit,
// and nothing the channel is asked afterwards reaches the bus that went.
TEST(SimulatedChannelClosed, ItStopsBeforeItsBusGoesAndRefusesWhatFollows) {
  timing::ManualClock clock;
  auto bus = std::make_unique<sim::CSimulatedBus>();
  bus->Plug(5, sim::TestDeviceProfile());
  const auto channel = sim::CSimulatedChannel::Create(*bus);
  DeviceSide device(channel);
  device.utilities.OpenDeviceConnection(5, 0, u"PT 101");
  ASSERT_TRUE(device.utilities.IsConnected());
  bus->HangAccesses(5);
  std::atomic<std::uint16_t> heldRead{0};
  std::thread reader([&] { heldRead = CodeOf([&] { device.utilities.ReadFromDevice(3, 9); }); });
  ASSERT_TRUE(bus->WaitForHungAccesses(1, 10s));
  channel->Close();
  bus.reset();
  EXPECT_TRUE(krn::test::AdvanceUntil(
      clock, [&] { return heldRead != 0; }, 50ms));
  reader.join();
  EXPECT_EQ(channel->ConnectionCount(), 0u);
  const std::size_t asked = channel->Requests().size();
  std::uint16_t after = 0;
  krn::test::RunWhileAdvancing(
      clock, 50ms, [&] { after = CodeOf([&] { device.utilities.OpenDeviceConnection(5, 0, u"PT 101"); }); });
  EXPECT_NE(after, 0);
  const auto requests = channel->Requests();
  ASSERT_GT(requests.size(), asked);
  for (std::size_t k = asked; k < requests.size(); ++k) EXPECT_FALSE(requests[k].accepted) << k;
}

}  // namespace
