// Two and three frame threads on one line: imports into a child whose communication is set (it asks
// the channel, which sets the address itself) beside the channel's own address requests. After every
// round no two children of the line hold one address.
#ifdef KRN_WITH_FRAME_HOST
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "com/registry.h"
#include "com/text.h"
#include "fdt/channel.h"
#include "fdt/channel_services.h"
#include "fdt/dtm.h"
#include "frame/host/frame_host.h"
#include "frame/host/registration.h"
#include "quillon_fixture.h"
#include "xml/dom.h"

namespace quillon_test {
namespace {

// Runs imports into one child DTM and address requests on the line's channel at the same time,
// many rounds over, and counts the rounds after which both children report one address. Each round
// first puts X at 20 and Y at 21, then starts the threads, joins them, and only then reads the
// addresses back. Addresses are read from a fresh export of each child, not from the channel's
// answer. A watchdog thread runs beside the rounds and ends the process if they deadlock.
constexpr char16_t kDevice[] = u"KRN40DTM.DTMCore.1";

class ChildAddressConcurrentImport : public ::testing::Test {
 protected:
  void SetUp() override {
    frame::EnsureRegistered(ModuleDirectory());
    if (!com::Registry().FindByProgId(kDevice)) GTEST_SKIP() << "KRN40DTM is not built";
  }
  // The helpers use EXPECT, not ASSERT, because a fatal assertion can't be used in a function that
  // returns a value.
  static std::u16string Export(frame::DtmInstance& instance) {
    std::u16string document;
    EXPECT_EQ(instance.dtm.As<fdt::IDtmParameter>()->GetParameters(u"", &document), S_OK);
    return document;
  }
  // Changes only the bus address, so an import of the result differs from the exported document in
  // nothing else.
  static std::u16string WithAddress(const std::u16string& document, int address) {
    xml::Document changed;
    EXPECT_TRUE(changed.LoadXml(document));
    changed.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", com::FormatDecimal(address));
    return changed.Xml();
  }
  // Two results are kept apart: a call that doesn't return S_OK fails the test here, while the
  // flag goes back to the caller to judge.
  static bool Import(frame::DtmInstance& instance, const std::u16string& document) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(instance.dtm.As<fdt::IDtmParameter>()->SetParameters(u"", document, &ok), S_OK);
    return ok != VARIANT_FALSE;
  }
  static std::u16string AddressOf(frame::DtmInstance& instance) {
    xml::Document document;
    EXPECT_TRUE(document.LoadXml(Export(instance)));
    return document.SelectSingleNode(u"//MasterSlaveBus/@busAddress").Text();
  }
  static com::ComPtr<fdt::IFdtChannelSubTopology> TopologyOf(frame::DtmInstance& line) {
    std::vector<com::ComPtr<fdt::IFdtChannel>> channels;
    EXPECT_EQ(line.dtm.As<fdt::IDtmChannel>()->GetChannels(&channels), S_OK);
    return channels.empty() ? nullptr : channels.front().As<fdt::IFdtChannelSubTopology>();
  }
  // Entries go into the list in the order given, which matters when one child needs the address
  // another is leaving.
  static std::u16string Request(fdt::IFdtChannelSubTopology& topology,
                                const std::vector<std::pair<std::u16string, int>>& entries) {
    std::u16string list = u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDeviceList>";
    for (const auto& [tag, address] : entries)
      list += u"<DtmDevice fdt:systemTag='" + tag + u"'><BusAddress fdt:busAddress='" +
              com::FormatDecimal(address) + u"'/></DtmDevice>";
    list += u"</DtmDeviceList></FDT>";
    std::u16string answer;
    EXPECT_EQ(topology.SetChildrenAddresses(list, &answer), S_OK);
    return answer;
  }

  std::ostringstream out, err;
  frame::Console console{out, err, false};
};

// A watchdog: a round that never ends is a hang, not a slow test.
struct Watchdog {
  explicit Watchdog(std::chrono::seconds limit)
      : thread([this, limit] {
          const auto end = std::chrono::steady_clock::now() + limit;
          while (!done && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          // A deadlocked frame thread could never be joined, so the test couldn't fail in the
          // ordinary way; aborting at least names the round.
          if (!done) {
            std::cerr << "HANG: round " << round.load() << " did not end within " << limit.count() << " s\n";
            std::abort();
          }
        }) {}
  // The flag must be set before the join, or the join would last until the limit; the thread sees
  // it after at most one sleep of about 20 ms.
  ~Watchdog() {
    done = true;
    thread.join();
  }
  // These two stand before the thread because members are initialized in declaration order, and
  // the thread reads them as soon as it starts.
  std::atomic<bool> done{false};
  std::atomic<int> round{0};
  std::thread thread;
};

int Rounds() {
  const char* text = std::getenv("KRN_RACE_ROUNDS");
  return text ? std::atoi(text) : 200;
}

// Thread A imports X's own document with address 30 while thread B asks the channel to move X to 31
// and Y to 30 (free once X moved).
TEST_F(ChildAddressConcurrentImport, AnImportBesideAMoveAlongRequestNeverLeavesTwoChildrenAtOneAddress) {
  frame::FrameOptions options;
  options.timeout = std::chrono::milliseconds(20000);
  frame::CFrameHost host(console, options);
  frame::DtmInstance& line = host.CreateNew(u"QuillonDTM.DTMCore.1");
  frame::DtmInstance& x = host.CreateNew(kDevice, &line);
  frame::DtmInstance& y = host.CreateNew(kDevice, &line);
  host.SetBusAddress(x, 20);
  host.SetBusAddress(y, 21);
  host.SetCommunication(x);
  host.SetCommunication(y);
  const auto topology = TopologyOf(line);
  ASSERT_TRUE(topology);
  // Exported once, so every round imports the same document with only the address replaced.
  const std::u16string xDocument = Export(x);
  int shared = 0, importRefused = 0;
  const int rounds = Rounds();
  {
    // The limit covers all the rounds together: 200 rounds in 120 s leave 600 ms for each on
    // average. The block ends the watchdog before the results are checked.
    Watchdog watchdog(std::chrono::seconds(120));
    for (int round = 0; round < rounds; ++round) {
      watchdog.round = round;
      Request(*topology, {{x.entry.systemTag, 20}, {y.entry.systemTag, 21}});
      if (AddressOf(x) != u"20" || AddressOf(y) != u"21") {
        // A stuck pair from an earlier round: put them apart by hand.
        Request(*topology, {{x.entry.systemTag, 40}});
        Request(*topology, {{y.entry.systemTag, 21}});
        Request(*topology, {{x.entry.systemTag, 20}});
      }
      // If the import finishes first, X goes 30 to 31 before Y takes 30; if the request finishes
      // first, Y already holds 30 when the import asks for it.
      std::thread a([&] {
        // Only this thread writes the counter, and it is read after the join, so a plain int is
        // enough.
        if (!Import(x, WithAddress(xDocument, 30))) ++importRefused;
      });
      std::thread b([&] { Request(*topology, {{x.entry.systemTag, 31}, {y.entry.systemTag, 30}}); });
      a.join();
      b.join();
      if (AddressOf(x) == AddressOf(y)) {
        ++shared;
        std::cerr << "round " << round << ": both at " << Narrow(AddressOf(x)) << "\n";
      }
    }
  }
  EXPECT_EQ(shared, 0) << "of " << rounds << " rounds left X and Y at one address";
  // The import has to report success in every round, even when Y got 30 first; where X ends up is
  // left open.
  EXPECT_EQ(importRefused, 0);
  host.ReleaseAll();
}

// Two frame threads import X's document with 30 and 31 while a third asks the channel for Y at 30.
TEST_F(ChildAddressConcurrentImport, TwoImportsIntoOneChildBesideARequestNeverLeaveTwoChildrenAtOneAddress) {
  frame::FrameOptions options;
  options.timeout = std::chrono::milliseconds(20000);
  frame::CFrameHost host(console, options);
  frame::DtmInstance& line = host.CreateNew(u"QuillonDTM.DTMCore.1");
  frame::DtmInstance& x = host.CreateNew(kDevice, &line);
  frame::DtmInstance& y = host.CreateNew(kDevice, &line);
  host.SetBusAddress(x, 20);
  host.SetBusAddress(y, 21);
  host.SetCommunication(x);
  host.SetCommunication(y);
  const auto topology = TopologyOf(line);
  ASSERT_TRUE(topology);
  const std::u16string xDocument = Export(x);
  int shared = 0;
  const int rounds = Rounds();
  {
    Watchdog watchdog(std::chrono::seconds(120));
    for (int round = 0; round < rounds; ++round) {
      watchdog.round = round;
      // Y goes back first here, in a request of its own, and X follows.
      Request(*topology, {{y.entry.systemTag, 21}});
      Request(*topology, {{x.entry.systemTag, 20}});
      if (AddressOf(x) != u"20" || AddressOf(y) != u"21") {
        Request(*topology, {{x.entry.systemTag, 40}});
        Request(*topology, {{y.entry.systemTag, 21}});
        Request(*topology, {{x.entry.systemTag, 20}});
      }
      // The import's flag is ignored in this test: X may end at 30 or 31, depending on which
      // thread comes last.
      std::thread a([&] { Import(x, WithAddress(xDocument, 30)); });
      std::thread b([&] { Import(x, WithAddress(xDocument, 31)); });
      // Y competes with the first import for 30, while the second import may move X off 30 in
      // between.
      std::thread c([&] { Request(*topology, {{y.entry.systemTag, 30}}); });
      a.join();
      b.join();
      c.join();
      // Compared only after all three joins, when no thread is still changing an address.
      if (AddressOf(x) == AddressOf(y)) {
        ++shared;
        std::cerr << "round " << round << ": both at " << Narrow(AddressOf(x)) << "\n";
      }
    }
  }
  EXPECT_EQ(shared, 0) << "of " << rounds << " rounds left X and Y at one address";
  host.ReleaseAll();
}

}  // namespace
}  // namespace quillon_test
#endif
