// The optional timing of a PA segment: what each exchange costs from its telegram lengths, that the
// bus holds the caller that long, and that the time is summed only while the timing is on.
#include <gtest/gtest.h>

#include <chrono>

#include "simulator/bus/simulated_bus.h"
#include "support/clock_helpers.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

TEST(SegmentTiming, AnExchangeTakesItsTelegramOctetsAtThirtyOneKilobitsAndAQuarter) {
  const SegmentTiming timing;
  // A read of a 4-byte value: request of 18 octets, response of 22; 40 octets of 8 bits at 32 us.
  EXPECT_EQ(SegmentTiming::TelegramOctets(0), 18u);
  EXPECT_EQ(timing.Read(4), 10240us);
  EXPECT_EQ(timing.Write(4), 10240us);
  EXPECT_EQ(timing.Read(11), 12032us);
}

TEST(SegmentTiming, TheBusHoldsEachAnsweredAccessForItsTimeAndSumsItOnlyWhileOn) {
  CSimulatedBus bus;
  CSimulatedSlave slave(0x1234);
  slave.SetParameter(1, 2, {1, 2, 3, 4});
  bus.Plug(5, std::move(slave));
  ASSERT_TRUE(bus.Read(5, 1, 2).Ok());
  EXPECT_EQ(bus.SegmentTime(), 0ns);

  bus.SetSegmentTiming(SegmentTiming{});
  {
    timing::ManualClock clock;
    const auto start = timing::Now();
    krn::test::RunWhileAdvancing(clock, 1ms, [&] {
      EXPECT_TRUE(bus.Read(5, 1, 2).Ok());
      EXPECT_TRUE(bus.Write(5, 1, 2, u"0A0B0C0D").Ok());
    });
    EXPECT_GE(timing::Now() - start, 20480us);
  }
  EXPECT_EQ(bus.SegmentTime(), 20480us);

  bus.SetSegmentTiming(std::nullopt);
  ASSERT_TRUE(bus.Read(5, 1, 2).Ok());
  EXPECT_EQ(bus.SegmentTime(), 20480us);
}

}  // namespace
}  // namespace sim
