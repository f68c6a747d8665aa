// A project has one name and one lock: a file with more than one name is refused, the lock file lets
// in every user who may write the project, a save cut short leaves nothing for good, and a new project
// is never paired with the simulated devices of the one it replaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dtmframe_streams.h"
#include "frame/host/project_file.h"
#include "frame/host/project_lock.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

std::string NewProject(const TempDirectory& dir, const std::string& name = "plant.xml") {
  const std::string file = dir.File(name);
  EXPECT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  return file;
}

TEST(DtmframeProjectNames, AProjectWithMoreThanOneNameIsRefusedUnchanged) {
  TempDirectory dir;
  const std::string file = NewProject(dir);
  const std::string link = dir.File("link.xml");
  fs::create_hard_link(file, link);
  const std::string before = ReadText(file);
  for (const char* command :
       {"upload --trace --project FILE 2", "request --trace --project FILE 2 write 92 AB",
        "download --trace --project FILE 2", "project new --force FILE KRN40DTM.DTMCore.1",
        "demo --force --project FILE"}) {
    for (const std::string& name : {file, link}) {
      const std::string arguments = Replace(command, name);
      const ProgramRun run = RunDtmframe(arguments);
      EXPECT_EQ(run.exitCode, 1) << arguments << "\n" << run.out;
      EXPECT_TRUE(Contains(run.out, "cannot write project file '" + name +
                                        "': it has 2 names (hard links), which commands would lock and save "
                                        "apart"))
          << run.out;
      EXPECT_FALSE(Contains(run.out, "trace:") || Contains(run.out, "== step")) << run.out;
    }
  }
  EXPECT_EQ(ReadText(file), before);
  EXPECT_EQ(fs::hard_link_count(file), 2u);
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    EXPECT_TRUE(entry.path() == file || entry.path() == link) << entry.path();
}

// The access mode of the descriptor this process holds on `path` (O_RDONLY ...), or -1.
int HeldAccessMode(const std::string& path) {
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(fd.path(), error) != path) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    for (std::string word; info >> word;)
      if (word == "flags:" && info >> word) return static_cast<int>(std::stoul(word, nullptr, 8) & O_ACCMODE);
  }
  return -1;
}

TEST(ProjectLock, TheLockFileNeedsNoWriteAccessAndTakesTheProjectsPermissions) {
  TempDirectory dir;
  const std::string file = dir.File("p.xml");
  std::ofstream(file) << "<DtmFrameProject version='1'/>\n";
  for (const unsigned mode : {0660u, 0600u}) {
    chmod(file.c_str(), mode);
    const ProjectLock held(file, std::chrono::milliseconds(0));
    EXPECT_EQ(ModeOf(held.LockPath()), mode);
    EXPECT_EQ(HeldAccessMode(held.LockPath()), O_RDONLY);
  }
  // A lock file left by another command is used as it is.
  std::ofstream(file + ".lock").flush();
  chmod((file + ".lock").c_str(), 0444);
  const ProjectLock held(file, std::chrono::milliseconds(0));
  EXPECT_EQ(ModeOf(held.LockPath()), 0444u);
  EXPECT_EQ(HeldAccessMode(held.LockPath()), O_RDONLY);
}

// The lock beside a devices file that projects' links share shuts out no user who may write that file:
// it takes the devices file's permissions, or the project's where the file is yet to be made (as it
// will be).
TEST(ProjectLock, TheDevicesFilesLockFileTakesItsPermissions) {
  TempDirectory dir;
  const std::string file = dir.File("p.xml"), shared = dir.File("shared.bus");
  std::ofstream(file) << "<DtmFrameProject version='1'/>\n";
  chmod(file.c_str(), 0600);
  fs::create_symlink("shared.bus", file + ".bus");
  {
    const ProjectLock held(file, std::chrono::milliseconds(0));
    EXPECT_EQ(ModeOf(shared + ".lock"), 0600u);
  }
  std::ofstream(shared) << "<DtmFrameDevices version='1'/>\n";
  chmod(shared.c_str(), 0666);
  const ProjectLock held(file, std::chrono::milliseconds(0));
  EXPECT_EQ(ModeOf(shared + ".lock"), 0666u);
  EXPECT_EQ(HeldAccessMode(shared + ".lock"), O_RDONLY);
}

TEST(DtmframeProjectNames, AUserWhoMayWriteTheProjectWorksDespiteAnotherUsersLockFile) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no other user to run as";
  TempDirectory dir;
  const std::string file = NewProject(dir, "shared.xml");
  chmod(dir.Path().c_str(), 0777);
  chmod(file.c_str(), 0666);
  // Left by root's command, as a lock file is while its command runs.
  std::ofstream(file + ".lock").flush();
  chmod((file + ".lock").c_str(), 0644);
  const SeparateStreams run =
      RunDtmframeApart("request --log " + dir.File("other.log") + " --project " + file + " 2 write 92 AB",
                       "setpriv --reuid=65534 --regid=65534 --clear-groups");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(RunDtmframe("request --project " + file + " 2 read 91").out,
                       "<ControlData tag=\"TargetDI1\" value=\"AB\""));
}

TEST(DtmframeProjectNames, TheNextCommandRemovesWhatSavesCutShortLeftAndNothingElse) {
  TempDirectory dir;
  const std::string file = NewProject(dir);
  const char* leftovers[] = {".plant.xml.saving-Ab12Cd", ".plant.xml.bus.saving-Zz99y0"};
  const char* others[] = {".plant.xml.backup", ".plant.xml.saving-toolong", ".other.xml.saving-Ab12Cd",
                          "plant.xml.saving-Ab12Cd"};
  for (const char* name : leftovers) std::ofstream(dir.File(name)) << "<DtmFrame";
  for (const char* name : others) std::ofstream(dir.File(name)) << "the user's";
  fs::create_symlink("plant.xml", dir.File(".plant.xml.saving-Link00"));
  const ProgramRun run = RunDtmframe("request --project " + file + " 2 read 90");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  for (const char* name : leftovers) EXPECT_FALSE(fs::exists(dir.File(name))) << name;
  for (const char* name : others) EXPECT_EQ(ReadText(dir.File(name)), "the user's") << name;
  EXPECT_TRUE(fs::is_symlink(dir.File(".plant.xml.saving-Link00")));
}

// Whether the devices file left its place before the project file was replaced: no moment pairs the
// new project with the old devices.
bool DevicesLeftBeforeTheProjectCame(int watch, const std::string& project) {
  const std::string name = fs::path(project).filename().string();
  alignas(inotify_event) char buffer[64 * 1024];
  bool devicesGone = false;
  for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      const std::string file = event->len ? event->name : "";
      if (file == name + ".bus" && (event->mask & (IN_MOVED_FROM | IN_DELETE))) devicesGone = true;
      if (file == name && (event->mask & IN_MOVED_TO)) return devicesGone;
      at += sizeof(inotify_event) + event->len;
    }
  }
  return false;
}

TEST(DtmframeProjectNames, ANewProjectIsNeverPairedWithTheDevicesOfTheOneItReplaces) {
  for (const char* command :
       {"project new --force FILE QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1", "demo --force --project FILE"}) {
    TempDirectory dir;
    const std::string file = NewProject(dir);
    ASSERT_EQ(RunDtmframe("request --project " + file + " 2 write 1 " + kTag).exitCode, 0);
    ASSERT_TRUE(fs::exists(file + ".bus"));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    inotify_add_watch(watch, dir.Path().c_str(), IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
    const ProgramRun run = RunDtmframe(Replace(command, file));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(DevicesLeftBeforeTheProjectCame(watch, file)) << command;
    close(watch);
    EXPECT_FALSE(Contains(ReadText(file + ".bus"), kTag)) << command;
  }
  // A save that fails leaves the replaced project with its own devices.
  TempDirectory dir;
  const std::string file = NewProject(dir);
  ASSERT_EQ(RunDtmframe("request --project " + file + " 2 write 1 " + kTag).exitCode, 0);
  const std::string project = ReadText(file), devices = ReadText(file + ".bus");
  ProgramRun failed;
  {
    const FileSizeLimit limit(1000);  // the new project does not fit
    failed = RunDtmframe("project new --force " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1");
  }
  EXPECT_EQ(failed.exitCode, 1) << failed.out;
  EXPECT_EQ(ReadText(file), project);
  EXPECT_EQ(ReadText(file + ".bus"), devices);
}

}  // namespace
}  // namespace frame
