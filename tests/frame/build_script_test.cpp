// scripts/build.sh runs as many build jobs as the user asks (-jN, or CMAKE_BUILD_PARALLEL_LEVEL), and as
// many as the process may use processors otherwise (OpenMP's thread count is none of them). A stand-in
// cmake on the PATH records what it is given.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "frame_test_support.h"

namespace frame {
namespace {

struct BuildRun {
  int exitCode = -1;
  std::string calls;  // one line per cmake call
};

// The processors this process may run on: fewer than the machine has online in a container or a runner
// limited to some of them (a cpuset, taskset), which the script's own count follows.
long UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return sysconf(_SC_NPROCESSORS_ONLN);
  return CPU_COUNT(&set);
}

BuildRun RunBuildScript(const std::string& environment, const std::string& arguments) {
  TempDirectory dir;
  const std::string fake = dir.File("cmake"), calls = dir.File("calls.txt");
  std::ofstream(fake) << "#!/bin/sh\necho \"$*\" >> '" << calls << "'\n";
  chmod(fake.c_str(), 0755);
  const ProgramRun run =
      RunShell("unset CMAKE_BUILD_PARALLEL_LEVEL; " + environment + " PATH='" + dir.Path() +
               "':\"$PATH\" '" KRN_SCRIPTS_DIR "/build.sh' " + arguments + " >/dev/null 2>&1; echo $?");
  return {run.out.empty() ? -1 : std::stoi(run.out), ReadText(calls)};
}

TEST(BuildScript, TheUserSetsTheParallelJobs) {
  const std::string processors = std::to_string(UsableProcessors());
  const struct {
    std::string environment, arguments;
    std::string configure, build;  // what the calls hold
  } cases[] = {
      {"CMAKE_BUILD_PARALLEL_LEVEL=1", "/tmp/b", "-B /tmp/b", "--build /tmp/b -j1\n"},
      {"", "-j2 /tmp/b", "-B /tmp/b", "--build /tmp/b -j2\n"},
      {"CMAKE_BUILD_PARALLEL_LEVEL=7", "/tmp/b -j 3 -DX=1", "-B /tmp/b -DX=1", "--build /tmp/b -j3\n"},
      {"", "/tmp/b", "-B /tmp/b", "--build /tmp/b -j" + processors + "\n"},
      {"OMP_NUM_THREADS=1 OMP_THREAD_LIMIT=1", "/tmp/b", "-B /tmp/b",
       "--build /tmp/b -j" + processors + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment + " build.sh " + c.arguments);
    const BuildRun run = RunBuildScript(c.environment, c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.calls;
    EXPECT_TRUE(Has(run.calls, c.configure + "\n")) << run.calls;
    EXPECT_TRUE(Has(run.calls, c.build)) << run.calls;
  }
  const BuildRun wrong = RunBuildScript("", "-jx /tmp/b");
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_EQ(wrong.calls, "");
}

}  // namespace
}  // namespace frame
