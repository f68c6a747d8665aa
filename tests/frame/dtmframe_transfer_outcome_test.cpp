// A transfer that has not ended within --timeout: dtmframe releases the DTM's communication, which lets
// the DTM end what it runs; a transfer that ends meanwhile has the outcome it reports, and the
// simulated devices are kept as the transfer left them. The command runs in this process on a manual
// clock, so the timeout passes in the middle of the transfer on the PA segment whatever the machine.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frame/app/dtmframe_app.h"
#include "frame_test_support.h"
#include "support/clock_helpers.h"

namespace frame {
namespace {

struct Ran {
  int exitCode = -1;
  std::string out, err;
};

Ran RunInProcess(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"dtmframe"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out, err;
  const int exitCode = RunDtmFrame(static_cast<int>(argv.size()), argv.data(), out, err, false);
  return {exitCode, out.str(), err.str()};
}

TEST(DtmframeTransferOutcome, ATransferEndedWhileItsCommunicationIsReleasedHasTheOutcomeItReported) {
  for (const std::string work : {"download", "upload"}) {
    SCOPED_TRACE(work);
    TempDirectory dir;
    const std::string log = dir.File("log.txt");
    const auto project = [&](const std::string& name) {
      const std::string path = dir.File(name);
      const Ran created =
          RunInProcess({"project", "new", path, "QuillonDTM.DTMCore.1", "KRN40DTM.DTMCore.1", "--log", log});
      EXPECT_EQ(created.exitCode, 0) << created.err;
      return path;
    };
    // The same work without a limit that passes: what the devices hold after it.
    const std::string unbounded = project("unbounded.xml");
    const Ran reference = RunInProcess({work, "2", "--project", unbounded, "--quiet", "--log", log});
    ASSERT_EQ(reference.exitCode, 0) << reference.err;

    // 120 accesses take about 1.15 s of bus time on the PA segment, so the 1000 ms pass in the middle
    // of them. The clock runs at a fifth of real time: the work between the bus waits, slow in a
    // sanitizer build on a loaded machine, then costs little of the second 1000 ms, which the rest of
    // the transfer must fit in.
    const std::string bounded = project("bounded.xml");
    Ran ran;
    timing::ManualClock clock;
    krn::test::RunWhileAdvancing(
        clock, std::chrono::milliseconds(1),
        [&] {
          ran = RunInProcess(
              {work, "2", "--project", bounded, "--segment", "pa", "--timeout", "1000", "--log", log});
        },
        std::chrono::milliseconds(5));
    EXPECT_EQ(ran.exitCode, 0) << ran.out << ran.err;
    EXPECT_TRUE(Has(ran.err, "no end of the " + work + " within 1000 ms; releasing its communication"))
        << ran.err;
    EXPECT_TRUE(Has(ran.out, work + " of DTM2 (KRN40DTM.DTMCore.1) succeeded")) << ran.out;
    EXPECT_TRUE(ReadText(bounded + ".bus") == ReadText(unbounded + ".bus"))
        << "the simulated devices were kept before the transfer's last access";
  }
}

}  // namespace
}  // namespace frame
