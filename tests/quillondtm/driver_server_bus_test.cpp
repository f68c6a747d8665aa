// The driver-server stand-in serves each call on the bus set when the call began, and a connection on
// the bus it was made on: a call held before it reached the bus (a hang) and let go once another bus
// is set finds none, and a slave at the same address on the new bus sees nothing of it.
#include <thread>

#include "com/registry.h"
#include "quillon_fixture.h"
#include "quillondtm/driver/quillon_driver_server.h"

namespace quillon_test {
namespace {

using sim::DriverMethod;

constexpr std::uint8_t kAddress = 5;

struct HeldCall {
  const char* name;
  DriverMethod method;
  bool connected;  // the call follows a connect on the first bus
};

// One server object; the fixture's bus first, then `next`, each with a slave at the address.
class DriverServerBus : public QuillonTest {
 protected:
  void SetUp() override {
    QuillonTest::SetUp();
    server = com::CreateInstance<quillon::IQuillonDriverServer>(quillon::kDriverServerClassId);
    ASSERT_TRUE(server) << com::LastModuleError();
    bus.Plug(kAddress, Slave(0x0C63, {{3, 9, {0x01}}}));
    next.Plug(kAddress, Slave(0x0C63, {{3, 9, {0x01}}}));
  }
  void TearDown() override {
    server.reset();
    QuillonTest::TearDown();
  }

  // The call under test on the server; true when the server answered success.
  bool Call(DriverMethod method) {
    VARIANT_BOOL success = VARIANT_FALSE;
    std::u16string text;
    switch (method) {
      case DriverMethod::Connect:
        server->connect(u"1", u"5", u"PA1", u"2", u"100", u"1000", &success);
        break;
      case DriverMethod::LiveList:
        server->liveList(u"1", u"00", u"PA1", u"2", u"100", u"1000", &text, &success);
        break;
      case DriverMethod::Read:
        server->read(9, 3, &text, &success);
        break;
      case DriverMethod::Write:
        server->write(9, 3, u"02", &success);
        break;
      case DriverMethod::Disconnect:
        server->disconnect(&success);
        break;
    }
    return success != VARIANT_FALSE;
  }

  sim::CSimulatedBus next;
  com::ComPtr<quillon::IQuillonDriverServer> server;
};

void PrintTo(const HeldCall& call, std::ostream* out) {
  *out << call.name;
}

class DriverServerHeldCall : public DriverServerBus, public ::testing::WithParamInterface<HeldCall> {};

TEST_P(DriverServerHeldCall, ACallHeldBeforeTheBusNeverReachesTheBusSetAfterItBegan) {
  if (GetParam().connected) {
    ASSERT_TRUE(Call(DriverMethod::Connect));
  }
  host.HangMethod(GetParam().method);
  bool answered = true;
  std::thread caller([&] { answered = Call(GetParam().method); });
  ASSERT_TRUE(host.WaitForHungCalls(1, 10s));
  host.SetBus(nullptr);
  host.SetBus(&next);
  host.ReleaseMethod(GetParam().method);
  caller.join();

  EXPECT_FALSE(answered);
  EXPECT_TRUE(next.AccessLog(kAddress).empty());
  EXPECT_TRUE(next.LiveListQueries().empty());
  // The bus set now serves the calls that begin on it.
  if (GetParam().method == DriverMethod::Connect) {
    EXPECT_TRUE(Call(DriverMethod::Connect));
  }
}

// A connection made on one bus is no connection on the next: its reads and writes fail there until
// the server connects again.
TEST_F(DriverServerBus, AConnectionOnTheBusLetGoIsNoneOnTheNext) {
  ASSERT_TRUE(Call(DriverMethod::Connect));
  host.SetBus(&next);
  EXPECT_FALSE(Call(DriverMethod::Read));
  EXPECT_FALSE(Call(DriverMethod::Write));
  EXPECT_TRUE(next.AccessLog(kAddress).empty());
  ASSERT_TRUE(Call(DriverMethod::Connect));
  EXPECT_TRUE(Call(DriverMethod::Read));
  EXPECT_EQ(next.AccessLog(kAddress).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Calls, DriverServerHeldCall,
                         ::testing::Values(HeldCall{"Connect", DriverMethod::Connect, false},
                                           HeldCall{"LiveList", DriverMethod::LiveList, false},
                                           HeldCall{"Read", DriverMethod::Read, true},
                                           HeldCall{"Write", DriverMethod::Write, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon_test
