// A save never harms what the path points at, a command never replaces a project it did not create
// unless told to, and a save that cannot happen is found before the bus work.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "dtmframe_streams.h"
#include "frame/host/project_file.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

// Runs dtmframe, bounded: a command that reads a FIFO would otherwise wait for a writer for ever.
ProgramRun RunBounded(const std::string& arguments) {
  return RunDtmframe(arguments, "timeout 60");
}

TEST(DtmframeSaveSafety, TheDemoReplacesAnExistingProjectOnlyWithForce) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " KRN40DTM.DTMCore.1").exitCode, 0);
  const std::string before = ReadText(file);
  const ProgramRun refused = RunDtmframe("demo --project " + file);
  EXPECT_EQ(refused.exitCode, 1) << refused.out;
  EXPECT_TRUE(Contains(refused.out, "project file '" + file + "' exists; --force replaces it"))
      << refused.out;
  EXPECT_FALSE(Contains(refused.out, "== step")) << refused.out;
  EXPECT_EQ(ReadText(file), before);
  const ProgramRun forced = RunDtmframe("demo --force --project " + file);
  EXPECT_EQ(forced.exitCode, 0) << forced.out;
  EXPECT_EQ(ReadProjectFile(file).entries.size(), 7u);
}

TEST(DtmframeSaveSafety, ASaveRefusesWhatIsNoRegularFileAndAReadOnlyProjectChangingNothing) {
  TempDirectory dir;
  const std::string project = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + project + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  fs::create_symlink("fifo", dir.File("to-fifo.xml"));
  // A device node of its own (the null device's numbers): only where the process may make one.
  const bool device = mknod(dir.File("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (device) fs::create_symlink("device", dir.File("to-device.xml"));
  fs::copy_file(project, dir.File("readonly.xml"));
  chmod(dir.File("readonly.xml").c_str(), 0444);
  const std::string readOnly = ReadText(dir.File("readonly.xml"));

  const struct {
    std::string arguments;
    std::string said;
  } cases[] = {
      {"project new --force FILE KRN40DTM.DTMCore.1",
       "it is a FIFO, not a regular file; nothing was changed"},
      {"demo --force --project FILE", "it is a FIFO, not a regular file; nothing was changed"},
      {"upload --project FILE 2", "it is a FIFO, not a regular file; nothing was changed"},
      {"project show FILE", "is a FIFO, not a project file"},
  };
  for (const auto& c : cases) {
    for (const std::string target : {"to-fifo.xml", "to-device.xml"}) {
      if (target == "to-device.xml" && !device) continue;
      std::string said = c.said;
      if (target == "to-device.xml") said.replace(said.find("a FIFO"), 6, "a device");
      const std::string arguments = Replace(c.arguments, dir.File(target));
      const ProgramRun run = RunBounded(arguments);
      EXPECT_EQ(run.exitCode, 1) << arguments << "\n" << run.out;
      EXPECT_TRUE(Contains(run.out, "'" + dir.File(target) + "'") && Contains(run.out, said))
          << arguments << "\n"
          << run.out;
      EXPECT_TRUE(fs::is_fifo(dir.File("fifo")));
      if (device) {
        EXPECT_TRUE(fs::is_character_file(dir.File("device")));
      }
    }
  }
  for (const char* command : {"project new --force FILE KRN40DTM.DTMCore.1", "demo --force --project FILE"}) {
    const ProgramRun run = RunDtmframe(Replace(command, dir.File("readonly.xml")));
    EXPECT_EQ(run.exitCode, 1) << command << "\n" << run.out;
    EXPECT_TRUE(Contains(run.out, "cannot write project file '" + dir.File("readonly.xml") +
                                      "': it is read-only (mode 0444); nothing was changed"))
        << run.out;
    EXPECT_EQ(ReadText(dir.File("readonly.xml")), readOnly);
    EXPECT_EQ(ModeOf(dir.File("readonly.xml")), 0444u);
  }
}

TEST(DtmframeSaveSafety, ASavedProjectKeepsItsModeAndOwner) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  chmod(file.c_str(), 0640);
  // Only root may give a file away; then the save must give it back to its owner.
  const bool root = geteuid() == 0;
  const uid_t owner = root ? 65534 : geteuid();
  if (root) {
    ASSERT_EQ(chown(file.c_str(), owner, static_cast<gid_t>(-1)), 0);
  }
  const ProgramRun run = RunDtmframe("upload --project " + file + " 2");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_TRUE(Contains(run.out, "saved project " + file)) << run.out;
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(status.st_uid, owner);
}

TEST(DtmframeSaveSafety, ASaveThatCannotHappenIsFoundBeforeTheBusWork) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  chmod(file.c_str(), 0444);
  const std::string before = ReadText(file);
  // A transfer is there to change the project or its devices (a request, which may change nothing,
  // reads a read-only project: DtmframeReadOnlyProject).
  for (const char* command : {"upload --project FILE 2", "download --project FILE 2"}) {
    const std::string arguments = Replace(command, file) + " --trace";
    const ProgramRun run = RunDtmframe(arguments);
    EXPECT_EQ(run.exitCode, 1) << arguments << "\n" << run.out;
    EXPECT_TRUE(Contains(run.out, "cannot write project file '" + file + "': it is read-only (mode 0444)"))
        << run.out;
    EXPECT_FALSE(Contains(run.out, "trace:") || Contains(run.out, "under DTM1")) << run.out;
    EXPECT_EQ(ReadText(file), before);
  }
  // A folder this user may not write (root may write any).
  if (geteuid() != 0) {
    chmod(file.c_str(), 0644);
    chmod(dir.Path().c_str(), 0555);
    const ProgramRun run = RunDtmframe("upload --trace --project " + file + " 2");
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(Contains(run.out, "cannot write project file '" + file + "': folder")) << run.out;
    EXPECT_FALSE(Contains(run.out, "trace:")) << run.out;
  }
}

}  // namespace
}  // namespace frame
