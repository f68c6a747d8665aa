// One project, several commands at once: each holds the project from load to save, a second one
// waits for it (bounded) and loads what the first saved; none says "saved" for work the file lacks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "dtmframe_streams.h"
#include "frame/host/project_file.h"
#include "frame/host/project_lock.h"
#include "timing/clock.h"

namespace frame {
namespace {

// The state `project show` gives the DTM with this system tag ("allDataLoaded, persistent").
std::string ShownState(const std::string& shown, const std::string& systemTag) {
  const std::size_t at = shown.find(systemTag + "  ");
  if (at == std::string::npos) return "";
  const std::size_t state = shown.find("state ", at);
  return state == std::string::npos ? "" : shown.substr(state + 6, shown.find('\n', state) - state - 6);
}

std::string NewPlant(const TempDirectory& dir, const std::string& name) {
  const std::string file = dir.File(name);
  const ProgramRun created = RunDtmframe(
      "project new " + file +
      " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1 KRN40DTM.DTMCore.1 KSM50PDTM.DTMCore.1 KSM51PDTM.DTMCore.1 "
      "KRG60PDTM.DTMCore.1 KHX70PPDTM.DTMCore.1");
  EXPECT_EQ(created.exitCode, 0) << created.out;
  return file;
}

TEST(DtmframeProjectLock, ParallelUploadsOfOneProjectEachKeepWhatTheySaySaved) {
  TempDirectory dir;
  const std::string file = NewPlant(dir, "plant.xml");
  // Six uploads at once on the PA segment, each for about a second of bus time.
  std::string script;
  for (int dtm = 2; dtm <= 7; ++dtm) {
    const std::string n = std::to_string(dtm);
    script += "( '" DTMFRAME_PROGRAM "' upload --project '" + file + "' " + n + " --segment pa >'" +
              dir.File("out" + n) + "' 2>&1; echo $? >'" + dir.File("rc" + n) + "' ) & ";
  }
  RunShell(script + "wait");
  const std::string shown = RunDtmframe("project show " + file).out;
  for (int dtm = 2; dtm <= 7; ++dtm) {
    const std::string n = std::to_string(dtm);
    const std::string out = ReadText(dir.File("out" + n));
    const int exitCode = std::stoi(ReadText(dir.File("rc" + n)));
    if (Contains(out, "saved project " + file)) {
      EXPECT_EQ(exitCode, 0) << out;
      EXPECT_EQ(ShownState(shown, "DTM" + n), "allDataLoaded, persistent") << "DTM" << n << "\n" << shown;
    } else {
      EXPECT_NE(exitCode, 0) << out;
      EXPECT_TRUE(Contains(out, "dtmframe: project file '" + file + "'")) << out;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(ProjectLockPath(file)));
}

TEST(DtmframeProjectLock, ACommandWaitsForTheHolderAndLoadsWhatItSaved) {
  TempDirectory dir;
  const std::string file = NewPlant(dir, "plant.xml");
  // What another command saves while this test holds the project: DTM3 uploaded.
  const std::string other = dir.File("other.xml");
  std::filesystem::copy_file(file, other);
  ASSERT_EQ(RunDtmframe("upload --project " + other + " 3").exitCode, 0);

  auto held = std::make_unique<ProjectLock>(file, std::chrono::milliseconds(0));
  FILE* pipe = popen(("'" DTMFRAME_PROGRAM "' upload --project '" + file + "' 2 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    out += line;
    if (Contains(line, "is in use by another command")) break;
  }
  EXPECT_TRUE(Contains(out, "project file '" + file + "' is in use by another command; waiting for it"))
      << out;
  EXPECT_FALSE(Contains(out, "upload of")) << out;
  std::filesystem::copy_file(other, file, std::filesystem::copy_options::overwrite_existing);
  held.reset();
  while (fgets(line, sizeof line, pipe)) out += line;
  const int status = pclose(pipe);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out;
  EXPECT_TRUE(Contains(out, "saved project " + file + " (changed data set of DTM2)")) << out;
  const std::string shown = RunDtmframe("project show " + file).out;
  for (const char* dtm : {"DTM2", "DTM3"})
    EXPECT_EQ(ShownState(shown, dtm), "allDataLoaded, persistent") << dtm << "\n" << shown;
}

TEST(DtmframeProjectLock, ACommandThatWaitedInVainChangesNothingAndSaysWhy) {
  TempDirectory dir;
  const std::string file = NewPlant(dir, "plant.xml");
  const std::string before = ReadText(file);
  const ProjectLock held(file, std::chrono::milliseconds(0));
  for (const char* command : {"upload --project FILE 2", "request --project FILE 2 write 92 AA",
                              "project new --force FILE KRN40DTM.DTMCore.1"}) {
    std::string arguments = std::string(command) + " --timeout 200 --trace";
    arguments.replace(arguments.find("FILE"), 4, file);
    const SeparateStreams run = RunDtmframeApart(arguments);
    EXPECT_EQ(run.exitCode, 1) << arguments << "\n" << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "dtmframe: project file '" + file +
                                      "' is still in use by another command after 200 ms; nothing was done"))
        << run.err;
    EXPECT_FALSE(Contains(run.out, "trace:") || Contains(run.out, "saved")) << run.out;
    EXPECT_EQ(ReadText(file), before);
  }
}

// The wait is bounded by the process clock.
TEST(ProjectLock, TheWaitEndsAtItsLimitWithAMessageNamingTheProject) {
  TempDirectory dir;
  const std::string file = dir.File("p.xml");
  const ProjectLock held(file, std::chrono::milliseconds(0));
  timing::ManualClock clock;
  std::atomic<bool> done{false}, toldWaiting{false};
  std::string message;
  std::thread waiter([&] {
    try {
      ProjectLock second(file, std::chrono::seconds(60), [&] { toldWaiting = true; });
      message = "taken";
    } catch (const ProjectFileError& e) {
      message = e.what();
    }
    done = true;
  });
  while (!done) {
    clock.Advance(std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  waiter.join();
  EXPECT_TRUE(toldWaiting);
  EXPECT_EQ(message, "project file '" + file +
                         "' is still in use by another command after 60000 ms; nothing was done");
}

}  // namespace
}  // namespace frame
