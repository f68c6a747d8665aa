// A request that changes no value of a project works on a project it may not write, and writes
// nothing; one that would have had to write says which file it cannot write and fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "dtmframe_streams.h"
#include "frame/host/frame_host.h"
#include "frame/host/project_file.h"
#include "frame/host/registration.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

// Another tag than kTag, of the same length.
const std::string kOtherTag = "4B524E34302054414720393939202020202020202020202020202020202020FF";

struct ArchiveCase {
  std::string request;  // after "request --project FILE 2"
  int exitCode;
  std::string said;          // FILE: the project
  std::string notKept = {};  // said after it, of what the work changed
};

// The cases on a project whose device holds kTag and whose offline TargetDI1 is AB.
std::vector<ArchiveCase> ArchiveCases(const std::string& refusal) {
  return {
      {"read 1", 0, "<ControlData tag=\"PHYTag\" value=\"" + kTag + "\""},
      {"read 90", 0, "state='Online'"},
      {"read 91", 0, "<ControlData tag=\"TargetDI1\" value=\"AB\""},
      {"write 1 " + kTag, 0, "project FILE unchanged"},
      {"write 92 AB", 0, "project FILE unchanged"},
      {"write 92 AC", 1, "cannot write project file 'FILE': " + refusal,
       "(not saved: the changed data set of DTM2)"},
      {"write 1 " + kOtherTag, 1, "cannot write simulated devices file 'FILE.bus': " + refusal,
       "(not kept: the values the work left on the simulated devices)"},
  };
}

std::string ArchivedProject(const TempDirectory& dir) {
  const std::string file = dir.File("plant.xml");
  EXPECT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  EXPECT_EQ(RunDtmframe("request --project " + file + " 2 write 1 " + kTag).exitCode, 0);
  EXPECT_EQ(RunDtmframe("request --project " + file + " 2 write 92 AB").exitCode, 0);
  return file;
}

// Runs each case and checks that neither file changed and nothing was left beside them.
void RunArchiveCases(const std::string& file, const std::string& refusal, const std::string& shellPrefix) {
  const std::string project = ReadText(file), devices = ReadText(file + ".bus");
  const unsigned projectMode = ModeOf(file), devicesMode = ModeOf(file + ".bus");
  for (const ArchiveCase& c : ArchiveCases(refusal)) {
    const std::string arguments = "request --project " + file + " 2 " + c.request;
    const ProgramRun run = RunDtmframe(arguments, shellPrefix);
    EXPECT_EQ(run.exitCode, c.exitCode) << arguments << "\n" << run.out;
    const std::size_t said = run.out.find(Replace(c.said, file));
    EXPECT_NE(said, std::string::npos) << arguments << "\n" << run.out;
    EXPECT_TRUE(said != std::string::npos && run.out.find(c.notKept, said) != std::string::npos)
        << arguments << "\n"
        << run.out;
    EXPECT_EQ(ReadText(file), project) << arguments;
    EXPECT_EQ(ReadText(file + ".bus"), devices) << arguments;
    EXPECT_EQ(ModeOf(file), projectMode);
    EXPECT_EQ(ModeOf(file + ".bus"), devicesMode);
    for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
      EXPECT_TRUE(entry.path() == file || entry.path() == file + ".bus") << arguments << ": " << entry.path();
  }
}

TEST(DtmframeReadOnlyProject, ARequestThatChangesNothingWorksOnAReadOnlyProjectWritingNothing) {
  TempDirectory dir;
  const std::string file = ArchivedProject(dir);
  chmod(file.c_str(), 0444);
  chmod((file + ".bus").c_str(), 0444);
  RunArchiveCases(file, "it is read-only (mode 0444)", "");
  // Beside a read-only project no devices file is made.
  fs::remove(file + ".bus");
  const ProgramRun run = RunDtmframe("request --project " + file + " 2 write 1 " + kTag);
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(
      Contains(run.out, "cannot write project file '" + file +
                            "': it is read-only (mode 0444); nothing was changed (not kept: the values "
                            "the work left on the simulated devices)"))
      << run.out;
  EXPECT_FALSE(fs::exists(file + ".bus"));
}

// A line stored before it knew its children (an older project) learns them from the frame on
// opening: that changes nothing it stores, so the project is still read without being written.
TEST(DtmframeReadOnlyProject, AProjectWhoseLineWasStoredKnowingNoChildWorksReadOnly) {
  TempDirectory dir;
  const std::string file = ArchivedProject(dir);
  EnsureRegistered(ModuleDirectory());
  com::Bytes lineAlone;
  {
    std::ostringstream printed;
    Console console(printed, printed, false);
    CFrameHost host(console, FrameOptions{});
    lineAlone = host.CurrentDataSet(host.CreateNew(u"QuillonDTM.DTMCore.1"));
  }
  Project project = ReadProjectFile(file);
  project.entries.at(0).dataSet = lineAlone;
  WriteProjectFile(file, project);
  chmod(file.c_str(), 0444);
  chmod((file + ".bus").c_str(), 0444);
  RunArchiveCases(file, "it is read-only (mode 0444)", "");
}

TEST(DtmframeReadOnlyProject, ARequestThatChangesNothingWorksInAFolderThisUserMayNotWrite) {
  TempDirectory dir;
  const std::string file = ArchivedProject(dir);
  if (geteuid() == 0) {
    // Root may write any folder: the project is read by another user, whose log goes elsewhere.
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no other user to run as";
    const TempDirectory logs;
    chmod(logs.Path().c_str(), 0777);
    chmod(dir.Path().c_str(), 0755);
    RunArchiveCases(file, "Permission denied",
                    "setpriv --reuid=65534 --regid=65534 --clear-groups env KRN_LOG_FILE='" +
                        logs.File("other.log") + "'");
  } else {
    chmod(dir.Path().c_str(), 0555);
    RunArchiveCases(file, "folder '" + dir.Path() + "': Permission denied", "");
    chmod(dir.Path().c_str(), 0755);
  }
}

}  // namespace
}  // namespace frame
