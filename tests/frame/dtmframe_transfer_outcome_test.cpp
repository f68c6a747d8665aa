// A transfer that has not ended within --timeout: dtmframe releases the DTM's communication, which lets
// the DTM end what it runs; a transfer that ends meanwhile has the outcome it reports, and the
// simulated devices are kept as the transfer left them. The command runs in this process on a manual
// clock, so the timeout passes in the middle of the transfer on the PA segment whatever the machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frame/app/dtmframe_app.h"
#include "frame/host/device_values_file.h"
#include "frame_test_support.h"
#include "support/clock_helpers.h"

namespace frame {
namespace {

struct Ran {
  int exitCode = -1;
  std::string out, err;
};

// The command sets the log variables for its DTMs; the programs later tests run must not inherit them.
class KeptLogVariables {
 public:
  KeptLogVariables() {
    for (auto& [name, value] : kept_)
      if (const char* set = std::getenv(name)) value = set;
  }
  ~KeptLogVariables() {
    for (const auto& [name, value] : kept_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }

 private:
  std::pair<const char*, std::optional<std::string>> kept_[2] = {{"KRN_LOG_FILE", {}}, {"KRN_LOG_LEVEL", {}}};
};

Ran RunInProcess(const std::vector<std::string>& arguments) {
  const KeptLogVariables kept;
  std::vector<const char*> argv{"dtmframe"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out, err;
  const int exitCode = RunDtmFrame(static_cast<int>(argv.size()), argv.data(), out, err, false);
  return {exitCode, out.str(), err.str()};
}

// The command on a manual clock that runs at a fifth of real time.
Ran RunOnSlowClock(const std::vector<std::string>& arguments) {
  Ran ran;
  timing::ManualClock clock;
  krn::test::RunWhileAdvancing(
      clock, std::chrono::milliseconds(1), [&] { ran = RunInProcess(arguments); },
      std::chrono::milliseconds(5));
  return ran;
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
    const Ran ran = RunOnSlowClock(
        {work, "2", "--project", bounded, "--segment", "pa", "--timeout", "1000", "--log", log});
    EXPECT_EQ(ran.exitCode, 0) << ran.out << ran.err;
    EXPECT_TRUE(Has(ran.err, "no end of the " + work + " within 1000 ms; releasing its communication"))
        << ran.err;
    EXPECT_TRUE(Has(ran.out, work + " of DTM2 (KRN40DTM.DTMCore.1) succeeded")) << ran.out;
    EXPECT_TRUE(ReadStoredDevices(bounded + ".bus") == ReadStoredDevices(unbounded + ".bus"))
        << "the simulated devices were kept before the transfer's last access";
  }
}

// A download that has not ended even once its communication was released fails, and says how many
// values reached the device: device and data set now differ. 120 accesses take about 1.15 s of bus
// time on the PA segment; the frame gives up after at most three limits of 300 ms of the clock.
TEST(DtmframeTransferOutcome, ADownloadCutShortSaysHowManyValuesReachedTheDevice) {
  TempDirectory dir;
  const std::string log = dir.File("log.txt"), file = dir.File("cut.xml");
  ASSERT_EQ(RunInProcess({"project", "new", file, "QuillonDTM.DTMCore.1", "KRN40DTM.DTMCore.1", "--log", log})
                .exitCode,
            0);
  for (const std::string work : {"download", "upload"}) {
    SCOPED_TRACE(work);
    const Ran ran =
        RunOnSlowClock({work, "2", "--project", file, "--segment", "pa", "--timeout", "300", "--log", log});
    EXPECT_EQ(ran.exitCode, 1) << ran.out << ran.err;
    std::smatch said;
    const bool counted = std::regex_search(
        ran.err, said,
        std::regex(
            "no end of the " + work +
            " within 300 ms; ([0-9]+) values reached the device before the download was cut: the device "
            "and the data set of DTM2 \\(KRN40DTM\\.DTMCore\\.1\\) now differ"));
    if (work == "upload") {
      EXPECT_FALSE(counted) << ran.err;
      EXPECT_TRUE(Has(ran.err, "no end of the upload within 300 ms")) << ran.err;
      continue;
    }
    ASSERT_TRUE(counted) << ran.err;
    const int written = std::stoi(said[1]);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 120);
  }
}

}  // namespace
}  // namespace frame
