// The demo's whole road: run as a person runs it, and with one step made to fail on the bus.
#include "frame/app/demo/demo.h"

#include <gtest/gtest.h>

#include <sstream>

#include "frame/host/project_file.h"
#include "frame/host/registration.h"
#include "frame_test_support.h"
#include "simulator/driverserver/driver_server_host.h"

namespace frame {
namespace {

// The run is judged from outside, by its exit code, its printed text and the project file it
// leaves, so rewording what the demo prints breaks this test too.
TEST(Demo, RunsEveryStepAndListsEveryDeviceFound) {
  TempDirectory dir;
  const ProgramRun run = RunDtmframe("demo --project " + dir.File("demo.xml"));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // Each text is looked for by itself, so their order is not checked here. The total is part of
  // every text: a step added to the demo changes all thirteen.
  for (const char* step : {"step 1/13: registered device DTMs", "step 2/13: simulated bus",
                           "step 3/13: project with the communication DTM",
                           "step 4/13: scan through QuillonDTM", "step 5/13: device DTMs by ident number",
                           "step 6/13: set communication", "step 7/13: upload every device",
                           "step 8/13: read KRN40 pages", "step 9/13: write the tag and read it back",
                           "step 10/13: download every device", "step 11/13: save the project",
                           "step 12/13: release frame 1", "step 13/13: reload the project in frame 2"})
    EXPECT_TRUE(Has(run.out, step)) << step << "\n" << run.out;
  // Addresses 5 and 6 share ident 0C63 yet get different DTMs, so the ident number alone does not
  // settle which DTM a device gets.
  for (const char* found : {"address 3 (ident 0C7A): DTM2 (KRN40DTM.DTMCore.1)",
                            "address 4 (ident 0C7A): DTM3 (KRN40DTM.DTMCore.1)",
                            "address 5 (ident 0C63): DTM4 (KSM50PDTM.DTMCore.1)",
                            "address 6 (ident 0C63): DTM5 (KSM51PDTM.DTMCore.1)",
                            "address 7 (ident 1A2E): DTM6 (KRG60PDTM.DTMCore.1)",
                            "address 8 (ident 0C65): DTM7 (KHX70PPDTM.DTMCore.1)",
                            "address 9 (ident 0F1E): no DTM declares this device"})
    EXPECT_TRUE(Has(run.out, found)) << found << "\n" << run.out;
  EXPECT_TRUE(Has(run.out, "100 %")) << run.out;  // the uploads' progress
  EXPECT_TRUE(Has(run.out, "  PHYTag = ")) << run.out;
  EXPECT_TRUE(Has(run.out, "the slave holds the new tag")) << run.out;
  EXPECT_TRUE(Has(run.out, "demo: every step did what it should")) << run.out;
  EXPECT_FALSE(Has(run.out, "DIFFERENT") || Has(run.out, "DIRTY")) << run.out;
  // The device at address 9 is found but has no DTM, so it adds no entry: addresses 3 to 8 give
  // six, the communication DTM the seventh.
  EXPECT_EQ(ReadProjectFile(dir.File("demo.xml")).entries.size(), 7u);  // QuillonDTM and six devices
}

TEST(Demo, TraceShowsTheBusAccessesOfTheWrite) {
  TempDirectory dir;
  const ProgramRun run = RunDtmframe("--trace demo --project " + dir.File("demo.xml"));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "trace: write address 3 slot 1 index 118: 44454D4F")) << run.out;
  EXPECT_TRUE(Has(run.out, "trace: read  address 8 slot ")) << run.out;  // the KHX70-PP's upload
}

// A step made to fail through the frame's bus or driver server just before it runs.
struct FailureCase {
  // Must equal the name the demo hands to beforeStep, or nothing is injected. It is also the
  // test's name suffix, so it must be unique and hold only characters gtest allows there.
  const char* step;
  const char* failure;  // what the demo prints
  // A plain function pointer, so a case's lambda can capture nothing and reaches what it breaks
  // through the host or a global instance.
  void (*inject)(CFrameHost& host);
};

class DemoStepFails : public ::testing::TestWithParam<FailureCase> {
 protected:
  static void SetUpTestSuite() { EnsureRegistered(ModuleDirectory()); }
  // The driver server host is one instance for the whole process: what the scan case sets on it
  // would otherwise outlast the test.
  void TearDown() override { sim::CDriverServerHost::Instance().Reset(); }
};

TEST_P(DemoStepFails, TheDemoSaysWhatFailedAndExitsOne) {
  TempDirectory dir;
  std::ostringstream out;
  // Both streams are the same, so whatever the console prints is found in one text.
  Console console(out, out, false);
  CommandContext context{
      console, FrameOptions{.timeout = std::chrono::milliseconds(20000)}, {}, false, 5, false, {}};
  std::vector<std::string> steps;
  DemoHooks hooks;
  // The name is recorded before the failure is injected, so the failing step is the last one
  // listed; had the demo gone on, a later name would follow it. A case may name only a step that
  // runs with a host, as the pointer is dereferenced.
  hooks.beforeStep = [&](const std::string& step, CFrameHost* host) {
    steps.push_back(step);
    if (step == GetParam().step) GetParam().inject(*host);
  };
  EXPECT_EQ(RunDemo(context, dir.File("demo.xml"), false, hooks), kExitFailure) << out.str();
  EXPECT_TRUE(Has(out.str(), "demo FAILED at step ")) << out.str();
  EXPECT_TRUE(Has(out.str(), GetParam().failure)) << out.str();
  EXPECT_EQ(steps.back(), GetParam().step);  // nothing after the failed step ran
  EXPECT_FALSE(Has(out.str(), "every step did what it should"));
  // Counted before TearDown resets the driver server host, so the zero comes from the demo's own
  // release.
  EXPECT_EQ(sim::CDriverServerHost::Instance().LiveObjects(), 0);  // released all the same
}

// The number given to FailAccesses is a bus address: 3 is the device whose tag the demo writes, 4
// is the one that became DTM3, hence the name in the expected message.
INSTANTIATE_TEST_SUITE_P(Steps, DemoStepFails,
                         ::testing::Values(FailureCase{"write", "the tag written did not reach the slave",
                                                       [](CFrameHost& host) { host.Bus().FailAccesses(3); }},
                                           FailureCase{"upload", "upload failed for DTM3",
                                                       [](CFrameHost& host) { host.Bus().FailAccesses(4); }},
                                           FailureCase{"scan", "the scan answered no scan identification",
                                                       [](CFrameHost&) {
                                                         // This failure lies in the driver server, not on the
                                                         // frame's bus, so the host passed in is not used.
                                                         sim::CDriverServerHost::Instance().SetReachable(
                                                             false);
                                                       }}),
                         [](const auto& info) { return std::string(info.param.step); });

}  // namespace
}  // namespace frame
