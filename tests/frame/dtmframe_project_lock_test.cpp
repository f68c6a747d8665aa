// One project, several commands at once: each holds the project from load to save, a second one
// waits for it (bounded) and loads what the first saved; none says "saved" for work the file lacks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "dtmframe_streams.h"
#include "frame/host/device_values_file.h"
#include "frame/host/project_file.h"
#include "frame/host/project_lock.h"
#include "frame/host/replaced_devices.h"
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

// Starts `shellPrefix dtmframe arguments`, its output and error streams read through the pipe answered,
// and reads them into `out` until it says it waits for another command (or ends).
FILE* StartUntilItWaits(const std::string& arguments, std::string& out, const std::string& shellPrefix = "") {
  FILE* pipe = popen((shellPrefix + " '" DTMFRAME_PROGRAM "' " + arguments + " 2>&1").c_str(), "r");
  char line[4096];
  while (pipe && fgets(line, sizeof line, pipe)) {
    out += line;
    if (Contains(line, "is in use by another command")) break;
  }
  return pipe;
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
  std::string out;
  FILE* pipe = StartUntilItWaits("upload --project '" + file + "' 2", out);
  ASSERT_NE(pipe, nullptr);
  char line[4096];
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
      ProjectLock second(file, std::chrono::seconds(60), [&](const std::string&) { toldWaiting = true; });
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

// Two projects, each with a KRN40 at its own address, whose devices are kept in one file: the first's
// FILE.bus holds its device's tag, the second's FILE.bus is a symbolic link to it.
struct ProjectsSharingDevices {
  TempDirectory dir;
  std::string first = dir.File("first.xml");
  std::string second = dir.File("second.xml");
  ProjectsSharingDevices() {
    EXPECT_EQ(RunDtmframe("project new " + first + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1@3").exitCode, 0);
    EXPECT_EQ(RunDtmframe("project new " + second + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1@4").exitCode,
              0);
    EXPECT_EQ(RunDtmframe("request --project " + first + " 2 write 1 " + kTag).exitCode, 0);
    std::filesystem::create_symlink("first.xml.bus", second + ".bus");
  }
};

// What a command on one project keeps of the shared devices, a command on the other finds: the second
// waits while the first holds the file, and then adds its device to what the first saved.
TEST(DtmframeProjectLock, ProjectsWhoseDevicesFilesAreLinksToOneFileWriteItInTurn) {
  ProjectsSharingDevices projects;
  const std::string shared = projects.first + ".bus";
  auto held = std::make_unique<ProjectLock>(projects.first, std::chrono::milliseconds(0));
  // A command on the first project: it loaded the devices, and saves them once the second has started.
  const StoredDevices loaded = ReadStoredDevices(shared);
  ASSERT_EQ(loaded.size(), 1u);
  std::string out;
  FILE* pipe = StartUntilItWaits("request --project '" + projects.second + "' 2 write 1 " + kTag, out);
  ASSERT_NE(pipe, nullptr);
  char line[4096];
  EXPECT_TRUE(Contains(out, "simulated devices file '" + projects.second +
                                ".bus' is in use by another command; waiting for it"))
      << out;
  WriteProjectDevices(projects.first, loaded);
  held.reset();
  while (fgets(line, sizeof line, pipe)) out += line;
  const int status = pclose(pipe);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out;
  EXPECT_TRUE(Contains(out, "kept the values of the simulated devices")) << out;

  const StoredDevices kept = ReadStoredDevices(shared);
  EXPECT_EQ(kept.size(), 2u);
  for (const std::string& project : {projects.first, projects.second})
    EXPECT_TRUE(Contains(RunDtmframe("request --project " + project + " 2 read 1").out, kTag.substr(0, 20)))
        << project;
  EXPECT_TRUE(std::filesystem::is_symlink(projects.second + ".bus"));
}

// A command that holds one of the projects holds their devices file: a command on the other waits,
// and removes no save of it under way.
TEST(ProjectLock, ProjectsWhoseDevicesFilesAreLinksToOneFileShareItsLock) {
  ProjectsSharingDevices projects;
  const std::string saving = projects.dir.File(".first.xml.bus.saving-AbC123");
  for (const bool firstHeld : {true, false}) {
    SCOPED_TRACE(firstHeld ? "the first project held" : "the second project held");
    const std::string& holder = firstHeld ? projects.first : projects.second;
    const std::string& other = firstHeld ? projects.second : projects.first;
    const ProjectLock held(holder, std::chrono::milliseconds(0));
    std::ofstream(saving) << "<DtmFrameDevices";  // the holder's save, half-written
    std::string told;
    try {
      const ProjectLock second(other, std::chrono::milliseconds(0),
                               [&told](const std::string& file) { told = file; });
      ADD_FAILURE() << "both held the devices file";
    } catch (const ProjectFileError& e) {
      EXPECT_EQ(std::string(e.what()), "simulated devices file '" + other +
                                           ".bus' is still in use by another command after 0 ms; nothing was "
                                           "done");
    }
    EXPECT_EQ(told, "simulated devices file '" + other + ".bus'");
    EXPECT_TRUE(std::filesystem::exists(saving));
    EXPECT_FALSE(std::filesystem::exists(ProjectLockPath(other)));  // let go, having held nothing
  }
}

// Reads the rest of a command started by StartUntilItWaits into `out`; answers its exit code.
int FinishStarted(FILE* pipe, std::string& out) {
  char line[4096];
  while (fgets(line, sizeof line, pipe)) out += line;
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A `project new --force` of the second project, cut short, left its FILE.bus (the link) aside: the
// next command on it puts the link back and then holds the file the link leads to, as every command
// on the project does, so that a command on the first project keeps what it adds.
TEST(DtmframeProjectLock, ACommandThatPutsBackALinkedDevicesFileHoldsTheFileItLeadsTo) {
  ProjectsSharingDevices projects;
  const std::string shared = projects.first + ".bus";
  ASSERT_FALSE(MoveDevicesAside(projects.second).empty());
  auto held = std::make_unique<ProjectLock>(projects.first, std::chrono::milliseconds(0));
  const StoredDevices loaded = ReadStoredDevices(shared);
  std::string out;
  FILE* pipe = StartUntilItWaits("request --project '" + projects.second + "' 2 write 1 " + kTag, out);
  ASSERT_NE(pipe, nullptr);
  EXPECT_TRUE(Contains(out, "put back " + projects.second + ".bus")) << out;
  EXPECT_TRUE(Contains(out, "simulated devices file '" + projects.second +
                                ".bus' is in use by another command; waiting for it"))
      << out;
  WriteProjectDevices(projects.first, loaded);
  held.reset();
  EXPECT_EQ(FinishStarted(pipe, out), 0) << out;
  EXPECT_TRUE(std::filesystem::is_symlink(projects.second + ".bus"));
  EXPECT_EQ(ReadStoredDevices(shared).size(), 2u) << out;
}

// A request on a project in a folder where this user can make no lock file works without the
// project's lock, yet writes the devices file its FILE.bus leads to in a folder it may write: it
// holds that file as every command does, and what a command on the other project keeps stays.
TEST(DtmframeProjectLock, ARequestInAFolderItMayNotWriteHoldsTheDevicesFileItsLinkLeadsTo) {
  namespace fs = std::filesystem;
  TempDirectory dir;
  const fs::path archive = fs::path(dir.Path()) / "archive", common = fs::path(dir.Path()) / "shared";
  fs::create_directories(archive);
  fs::create_directories(common);
  const std::string file = (archive / "plant.xml").string(), other = (common / "other.xml").string();
  ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1@3").exitCode, 0);
  ASSERT_EQ(RunDtmframe("project new " + other + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1@4").exitCode, 0);
  ASSERT_EQ(RunDtmframe("request --project " + other + " 2 write 1 " + kTag).exitCode, 0);
  fs::create_symlink("../shared/other.xml.bus", file + ".bus");
  chmod(dir.Path().c_str(), 0755);
  chmod(common.c_str(), 0777);
  chmod((other + ".bus").c_str(), 0666);
  std::string prefix;
  const TempDirectory logs;
  if (geteuid() == 0) {
    // Root may write any folder: the request is another user's, whose log goes elsewhere.
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no other user to run as";
    chmod(logs.Path().c_str(), 0777);
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups env KRN_LOG_FILE='" +
             logs.File("other.log") + "'";
  } else {
    chmod(archive.c_str(), 0555);
  }
  auto held = std::make_unique<ProjectLock>(other, std::chrono::milliseconds(0));
  const StoredDevices loaded = ReadStoredDevices(other + ".bus");
  std::string out;
  // Another tag than kTag, of the same length.
  FILE* pipe =
      StartUntilItWaits("request --project '" + file +
                            "' 2 write 1 4B524E34302054414720393939202020202020202020202020202020202020FF",
                        out, prefix);
  ASSERT_NE(pipe, nullptr);
  EXPECT_TRUE(
      Contains(out, "simulated devices file '" + file + ".bus' is in use by another command; waiting for it"))
      << out;
  WriteProjectDevices(other, loaded);
  held.reset();
  EXPECT_EQ(FinishStarted(pipe, out), 0) << out;
  EXPECT_TRUE(Contains(out, "kept the values of the simulated devices")) << out;
  EXPECT_EQ(ReadStoredDevices(other + ".bus").size(), 2u) << out;
  chmod(archive.c_str(), 0755);
}

}  // namespace
}  // namespace frame
