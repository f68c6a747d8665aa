// A new project sets apart nothing beside it but the devices file of the project it replaces, never
// removing devices another project may reach, and a replacement cut short leaves the old project its
// devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dtmframe_streams.h"
#include "frame/host/project_file.h"
#include "frame/host/replaced_devices.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

constexpr char kNotes[] = "the user's notes\n";

// How a read of the device tag shows `value`.
std::string TagShown(const std::string& value) {
  return "<ControlData tag=\"PHYTag\" value=\"" + value + "\"";
}

// A project in `dir` whose device holds kTag, so that its FILE.bus exists.
std::string ProjectWithTaggedDevice(const TempDirectory& dir, const std::string& name) {
  const std::string file = dir.File(name);
  EXPECT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  EXPECT_EQ(RunDtmframe("request --project " + file + " 2 write 1 " + kTag).exitCode, 0);
  EXPECT_TRUE(Contains(ReadText(file + ".bus"), kTag));
  return file;
}

TEST(DtmframeReplacedDevices, ANewProjectRemovesOnlyTheDevicesFileOfTheProjectItReplaces) {
  const struct {
    const char* name;
    bool replaced;        // a project stands at FILE before the command
    const char* bus;      // what stands at FILE.bus: "notes" (a link to them), "other" (a link to
                          // another project's), "file" (a plain file of the user's)
    const char* command;  // FILE: the project
    int exitCode;
    const char* said;
  } cases[] = {
      {"no project, a link to notes", false, "notes",
       "project new FILE QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1", 1,
       "simulated devices file 'FILE.bus' is there without a project 'FILE' to replace"},
      {"no project, a link to another's devices", false, "other",
       "project new --force FILE KRN40DTM.DTMCore.1", 1,
       "simulated devices file 'FILE.bus' is there without a project 'FILE' to replace"},
      {"no project, a plain file", false, "file", "demo --project FILE", 1,
       "simulated devices file 'FILE.bus' is there without a project 'FILE' to replace"},
      {"replaced, a plain file", true, "file", "project new --force FILE KRN40DTM.DTMCore.1", 1,
       "simulated devices file 'FILE.bus' holds no simulated devices, so it is left alone"},
      {"replaced, a link to notes", true, "notes", "demo --force --project FILE", 1,
       "simulated devices file 'FILE.bus' is a symbolic link to no simulated devices file, so it is left "
       "alone"},
      // The link goes, the devices it points to stay another project's.
      {"replaced, a link to another's devices", true, "other", "project new --force FILE KRN40DTM.DTMCore.1",
       0,
       "removed FILE.bus, the simulated devices of the project it replaced (a symbolic link; the file it "
       "points to is kept)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const std::string other = ProjectWithTaggedDevice(dir, "other.xml");
    const std::string otherDevices = ReadText(other + ".bus");
    fs::create_directory(dir.File("keep"));
    std::ofstream(dir.File("keep/notes.txt")) << kNotes;
    const std::string file = dir.File("plant.xml");
    if (c.replaced) {
      ASSERT_EQ(RunDtmframe("project new " + file + " KRN40DTM.DTMCore.1").exitCode, 0);
    }
    const std::string project = ReadText(file);
    const std::string bus = file + ".bus";
    if (std::string(c.bus) == "file")
      std::ofstream(bus) << kNotes;
    else
      fs::create_symlink(std::string(c.bus) == "notes" ? "keep/notes.txt" : "other.xml.bus", bus);

    const std::string arguments = Replace(c.command, file);
    const ProgramRun run = RunDtmframe(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << arguments << "\n" << run.out;
    EXPECT_TRUE(Contains(run.out, Replace(c.said, file))) << run.out;
    EXPECT_EQ(ReadText(dir.File("keep/notes.txt")), kNotes);
    EXPECT_EQ(ReadText(other + ".bus"), otherDevices);
    if (c.exitCode == 0) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(bus)));  // the new project's devices start new
      EXPECT_FALSE(Contains(RunDtmframe("request --project " + file + " 1 read 1").out, kTag));
    } else {
      EXPECT_FALSE(Contains(run.out, "== step")) << run.out;
      EXPECT_EQ(ReadText(file), project);
      EXPECT_TRUE(fs::exists(fs::symlink_status(bus)));
      if (std::string(c.bus) == "file") {
        EXPECT_EQ(ReadText(bus), kNotes);
      }
    }
  }
}

TEST(DtmframeReplacedDevices, AReplacementCutShortLeavesTheOldProjectItsDevices) {
  TempDirectory dir;
  const std::string file = ProjectWithTaggedDevice(dir, "plant.xml");
  const std::string project = ReadText(file), devices = ReadText(file + ".bus");
  // Killed by the file-size limit (SIGXFSZ) while it writes the new project: after the devices file
  // left its place, before the new project took the old one's.
  const ProgramRun cut = RunDtmframe("--log " + dir.File("cut.log") + " project new --force " + file +
                                         " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1",
                                     "ulimit -c 0; ulimit -f 8; exec");
  ASSERT_EQ(cut.exitCode, -1) << "not killed:\n" << cut.out;
  EXPECT_EQ(ReadText(file), project);

  const ProgramRun next = RunDtmframe("request --project " + file + " 2 read 1");
  EXPECT_EQ(next.exitCode, 0) << next.out;
  EXPECT_TRUE(Contains(next.out, "put back " + file + ".bus, the simulated devices of " + file)) << next.out;
  EXPECT_TRUE(Contains(next.out, "<ControlData tag=\"PHYTag\" value=\"" + kTag + "\"")) << next.out;
  EXPECT_EQ(ReadText(file + ".bus"), devices);
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "plant.xml" || name == "plant.xml.bus" || name == "cut.log") << name;
  }
}

// q.xml's devices file reaches p.xml's devices (a symbolic link to p.xml.bus, or a hard link). Replacing
// p.xml leaves them to q.xml, or keeps them where q.xml is told to look, and q.xml takes no devices of
// the new project as its own.
TEST(DtmframeReplacedDevices, ReplacingAProjectKeepsTheDevicesAnotherProjectReaches) {
  const struct {
    const char* name;
    bool hardLink;
    const char* replace;  // FILE: p.xml
    const char* said;
  } cases[] = {
      {"a symbolic link, project new", false,
       "project new --force FILE QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1",
       "kept the simulated devices of the project it replaced as FILE.bus.replaced, out of the new project's "
       "way"},
      {"a symbolic link, demo", false, "demo --force --project FILE",
       "kept the simulated devices of the project it replaced as FILE.bus.replaced"},
      {"a hard link, project new", true, "project new --force FILE QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1",
       "removed the name FILE.bus of the simulated devices of the project it replaced; the file keeps them "
       "under its other name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const std::string p = ProjectWithTaggedDevice(dir, "p.xml"), q = dir.File("q.xml");
    const std::string devices = ReadText(p + ".bus");
    fs::copy_file(p, q);
    if (c.hardLink)
      fs::create_hard_link(p + ".bus", q + ".bus");
    else
      fs::create_symlink("p.xml.bus", q + ".bus");
    const ProgramRun replaced = RunDtmframe(Replace(c.replace, p));
    ASSERT_EQ(replaced.exitCode, 0) << replaced.out;
    EXPECT_TRUE(Contains(replaced.out, Replace(c.said, p))) << replaced.out;
    EXPECT_FALSE(Contains(replaced.out, "removed " + p + ".bus,")) << replaced.out;
    if (c.hardLink) {
      EXPECT_EQ(ReadText(q + ".bus"), devices);
      const ProgramRun read = RunDtmframe("request --project " + q + " 2 read 1");
      EXPECT_EQ(read.exitCode, 0) << read.out;
      EXPECT_TRUE(Contains(read.out, kTag)) << read.out;
      continue;
    }
    EXPECT_EQ(ReadText(p + ".bus.replaced"), devices);
    // The new project's next work makes its devices file anew (the demo's own did so already).
    ASSERT_EQ(RunDtmframe("download --project " + p + " 2").exitCode, 0);
    ASSERT_TRUE(fs::exists(p + ".bus"));
    const std::string project = ReadText(q);
    const ProgramRun upload = RunDtmframe("upload --project " + q + " 2");
    EXPECT_EQ(upload.exitCode, 1) << upload.out;
    EXPECT_TRUE(Contains(upload.out, "simulated devices file '" + q + ".bus' is a symbolic link to '" + p +
                                         ".bus', which was made anew since the project last worked: the "
                                         "devices it reached are kept as " +
                                         p + ".bus.replaced"))
        << upload.out;
    EXPECT_EQ(ReadText(q), project);
    // Linked to them, q.xml finds its devices as it left them.
    fs::remove(q + ".bus");
    fs::create_symlink("p.xml.bus.replaced", q + ".bus");
    const ProgramRun read = RunDtmframe("request --project " + q + " 2 read 1");
    EXPECT_EQ(read.exitCode, 0) << read.out;
    EXPECT_TRUE(Contains(read.out, kTag)) << read.out;
  }
}

// A devices file whose project was replaced, and is not there yet again, is said to be kept elsewhere;
// one that is simply gone is said to be gone.
TEST(DtmframeReplacedDevices, ALinkThatLeadsToNothingSaysSo) {
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "its project replaced" : "removed");
    TempDirectory dir;
    const std::string p = ProjectWithTaggedDevice(dir, "p.xml"), q = dir.File("q.xml");
    fs::copy_file(p, q);
    fs::create_symlink("p.xml.bus", q + ".bus");
    if (replaced) {
      ASSERT_EQ(RunDtmframe("project new --force " + p + " KRN40DTM.DTMCore.1").exitCode, 0);
    } else {
      fs::remove(p + ".bus");
    }
    const ProgramRun run = RunDtmframe("request --project " + q + " 2 read 1");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(
        Contains(run.out, "'" + q + ".bus' is a symbolic link to '" + p + ".bus', which leads to nothing"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, replaced ? "are kept as " + p + ".bus.replaced" : "are gone")) << run.out;
    EXPECT_FALSE(fs::exists(p + ".bus"));
  }
}

// A replacement cut short, then the old project removed by the user: the next new project starts with
// new devices, the old ones kept apart and said so.
TEST(DtmframeReplacedDevices, DevicesLeftAsideOfAGoneProjectStayOutOfANewProjectsWay) {
  TempDirectory dir;
  const std::string file = ProjectWithTaggedDevice(dir, "plant.xml");
  const std::string devices = ReadText(file + ".bus");
  const ProgramRun cut = RunDtmframe("--log " + dir.File("cut.log") + " project new --force " + file +
                                         " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1",
                                     "ulimit -c 0; ulimit -f 8; exec");
  ASSERT_EQ(cut.exitCode, -1) << "not killed:\n" << cut.out;
  ASSERT_FALSE(fs::exists(file + ".bus"));
  fs::remove(file);

  const ProgramRun made = RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1");
  EXPECT_EQ(made.exitCode, 0) << made.out;
  EXPECT_TRUE(Contains(made.out, "kept the simulated devices of " + file + " (a project that is gone) as " +
                                     file + ".bus.replaced"))
      << made.out;
  EXPECT_FALSE(Contains(made.out, "nothing was changed")) << made.out;
  EXPECT_FALSE(fs::exists(file + ".bus"));
  EXPECT_EQ(ReadText(file + ".bus.replaced"), devices);
  EXPECT_FALSE(Contains(RunDtmframe("request --project " + file + " 2 read 1").out, kTag));
}

// Devices put back before a new project is refused: the refusal does not claim that nothing changed.
TEST(DtmframeReplacedDevices, ARefusalAfterDevicesWerePutBackSaysWhatChanged) {
  TempDirectory dir;
  const std::string file = dir.File("p.xml"), shared = dir.File("shared.bus");
  WriteProjectFile(file, Project{});
  std::ofstream(shared) << "<DtmFrameDevices version='1'/>\n";
  fs::create_symlink("shared.bus", file + ".bus");
  const std::string aside = MoveDevicesAside(file);  // as a replacement cut short leaves it
  ASSERT_FALSE(aside.empty());
  std::ofstream(shared) << kNotes;  // the link leads to no devices file now

  const ProgramRun run = RunDtmframe("project new --force " + file + " KRN40DTM.DTMCore.1");
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(Contains(run.out, "put back " + file + ".bus")) << run.out;
  EXPECT_TRUE(Contains(run.out, "is a symbolic link to no simulated devices file")) << run.out;
  EXPECT_TRUE(Contains(run.out, "nothing else was changed")) << run.out;
  EXPECT_FALSE(Contains(run.out, "nothing was changed")) << run.out;
  EXPECT_EQ(ReadText(shared), kNotes);
}

// The project `file` with a devices file, moved aside as a replacement does before its save; answers
// where to.
std::string DevicesMovedAside(const std::string& file) {
  WriteProjectFile(file, Project{});
  std::ofstream(file + ".bus") << "<DtmFrameDevices version='1'/>\n";
  const std::string aside = MoveDevicesAside(file);
  EXPECT_FALSE(aside.empty());
  return aside;
}

// What the next command does with devices left aside depends on which project is in place: the one
// they belong to gets them back, a new one that took its place does not.
TEST(ReplacedDevices, DevicesLeftAsideGoBackOnlyToTheProjectTheyBelongTo) {
  for (const bool newProjectInPlace : {false, true}) {
    SCOPED_TRACE(newProjectInPlace ? "the new project is in place" : "the old project is in place");
    TempDirectory dir;
    const std::string file = dir.File("p.xml");
    const std::string aside = DevicesMovedAside(file);
    ASSERT_FALSE(fs::exists(file + ".bus"));
    if (newProjectInPlace) WriteProjectFile(file, Project{});

    const std::vector<std::string> said = RecoverDevicesAside(file);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(Contains(said[0], newProjectInPlace ? "kept the simulated devices of the project that " +
                                                          file + " replaced as " + file + ".bus.replaced"
                                                    : "put back " + file + ".bus"))
        << said[0];
    EXPECT_EQ(fs::exists(file + ".bus"), !newProjectInPlace);
    EXPECT_EQ(fs::exists(file + ".bus.replaced"), newProjectInPlace);
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(RecoverDevicesAside(file).empty());
  }
}

// Named as the user named the project: a project given by a bare name is spoken of by bare names.
TEST(DtmframeReplacedDevices, DevicesLeftAsideAreNamedAsTheProjectIs) {
  TempDirectory dir;
  ASSERT_EQ(RunDtmframe("project new " + dir.File("p.xml") + " KRN40DTM.DTMCore.1").exitCode, 0);
  // Left by a replacement cut short once its new project, this one, was in place.
  const std::string aside = ".p.xml.bus.replaced-1-1.000000000";
  std::ofstream(dir.File(aside)) << "<DtmFrameDevices version='1'/>\n";
  const ProgramRun run =
      RunDtmframe("--log log.txt --project p.xml request 1 read 90", "cd '" + dir.Path() + "' &&");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Contains(run.out,
                       "kept the simulated devices of the project that p.xml replaced as "
                       "p.xml.bus.replaced, out of the new project's way"))
      << run.out;
  EXPECT_FALSE(fs::exists(dir.File(aside)));
  EXPECT_TRUE(fs::exists(dir.File("p.xml.bus.replaced")));
}

// A file made after the replaced project was removed may get its inode number: devices left aside go
// back only to the very file they belong to.
TEST(ReplacedDevices, DevicesLeftAsideGoNotToAFileThatReusedTheReplacedProjectsInode) {
  TempDirectory dir;
  const std::string file = dir.File("p.xml");
  WriteProjectFile(file, Project{});
  std::ofstream(file + ".bus") << "<DtmFrameDevices version='1'/>\n";
  struct stat replaced {};
  ASSERT_EQ(stat(file.c_str(), &replaced), 0);
  const std::string aside = MoveDevicesAside(file);
  ASSERT_FALSE(aside.empty());
  ASSERT_EQ(unlink(file.c_str()), 0);
  // Files made now are likely to get the freed number; the first that does becomes the project.
  bool reused = false;
  for (int k = 0; k < 64 && !reused; ++k) {
    const std::string made = dir.File("made-" + std::to_string(k));
    std::ofstream(made) << ProjectToXml(Project{});
    struct stat status {};
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    reused = status.st_ino == replaced.st_ino;
    if (reused) fs::rename(made, file);
  }
  if (!reused) GTEST_SKIP() << "this file system gave the freed inode number to no new file";

  const std::vector<std::string> said = RecoverDevicesAside(file);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], "kept the simulated devices")) << said[0];
  EXPECT_FALSE(fs::exists(file + ".bus"));
  EXPECT_FALSE(fs::exists(aside));
}

// While alive, project files are told apart as on a file system that keeps no birth times (NFS,
// ext4 with small inodes).
class WithoutBirthTimes {
 public:
  WithoutBirthTimes() { IgnoreBirthTimesForTests(true); }
  ~WithoutBirthTimes() { IgnoreBirthTimesForTests(false); }
  WithoutBirthTimes(const WithoutBirthTimes&) = delete;
  WithoutBirthTimes& operator=(const WithoutBirthTimes&) = delete;
};

struct timespec ChangeTimeOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_ctim;
}

// Runs `change` until the inode's change time has moved (the file system's clock ticks coarsely).
void ChangeUntilItShows(const std::string& path, const std::function<void()>& change) {
  const struct timespec before = ChangeTimeOf(path);
  for (int tries = 0; tries < 1000; ++tries) {
    change();
    const struct timespec after = ChangeTimeOf(path);
    if (after.tv_sec != before.tv_sec || after.tv_nsec != before.tv_nsec) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "the change time of " << path << " does not move";
}

// Without birth times the change time of the old project moves with a touch, chmod or link, which
// leave it in place: its devices come back. Only a file in its place gets them removed.
TEST(ReplacedDevices, WithoutBirthTimesOnlyAReplacementLosesTheDevicesLeftAside) {
  const WithoutBirthTimes noBirthTimes;
  Project other;
  other.entries.push_back(ProjectEntry{});
  other.entries.back().systemTag = u"DTM1";
  other.entries.back().progId = u"KRN40DTM.DTMCore.1";
  const struct {
    const char* name;
    std::function<void(const std::string& file)> change;
    bool replaced;
  } cases[] = {
      {"touched", [](const std::string& file) { utimensat(AT_FDCWD, file.c_str(), nullptr, 0); }, false},
      {"chmod", [](const std::string& file) { chmod(file.c_str(), 0600); }, false},
      {"linked",
       [](const std::string& file) {
         unlink((file + ".link").c_str());
         link(file.c_str(), (file + ".link").c_str());
       },
       false},
      {"written over in place", [](const std::string& file) { std::ofstream(file, std::ios::app) << " "; },
       true},
      {"replaced by another project", [&other](const std::string& file) { WriteProjectFile(file, other); },
       true},
      {"replaced by an equal project", [](const std::string& file) { WriteProjectFile(file, Project{}); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const std::string file = dir.File("p.xml");
    const std::string aside = DevicesMovedAside(file);
    ChangeUntilItShows(file, [&] { c.change(file); });

    const std::vector<std::string> said = RecoverDevicesAside(file);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(Contains(said[0], c.replaced ? "as " + file + ".bus.replaced" : "put back " + file + ".bus"))
        << said[0];
    EXPECT_EQ(fs::exists(file + ".bus"), !c.replaced);
    EXPECT_FALSE(fs::exists(aside));
  }
}

// Devices an earlier version left aside name the project by inode number and time alone: they go back
// to the file with that number unless its birth time (where there is one) says it is a later file.
TEST(ReplacedDevices, DevicesLeftAsideByAnEarlierVersionGoBackToTheFileWithTheirNumber) {
  for (const bool birthTimes : {true, false}) {
    SCOPED_TRACE(birthTimes ? "with birth times" : "without birth times");
    const struct {
      const char* name;
      bool sameInode;
      bool sameTime;
      bool putBack;
    } cases[] = {
        {"the project as it was", true, true, true},
        {"the project's number, another time", true, false, !birthTimes},
        {"another file", false, true, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::optional<WithoutBirthTimes> noBirthTimes;
      if (!birthTimes) noBirthTimes.emplace();
      TempDirectory dir;
      const std::string file = dir.File("p.xml");
      WriteProjectFile(file, Project{});
      struct statx status {};
      ASSERT_EQ(statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME | STATX_CTIME, &status), 0);
      if (birthTimes && !(status.stx_mask & STATX_BTIME))
        GTEST_SKIP() << "this file system keeps no birth times";
      const struct statx_timestamp made = birthTimes ? status.stx_btime : status.stx_ctime;
      char name[96];
      std::snprintf(name, sizeof name, ".p.xml.bus.replaced-%llu-%lld.%09u",
                    static_cast<unsigned long long>(status.stx_ino + (c.sameInode ? 0 : 1)),
                    static_cast<long long>(made.tv_sec + (c.sameTime ? 0 : 1)),
                    static_cast<unsigned>(made.tv_nsec));
      const std::string aside = dir.File(name);
      std::ofstream(aside) << "<DtmFrameDevices version='1'/>\n";

      const std::vector<std::string> said = RecoverDevicesAside(file);
      ASSERT_EQ(said.size(), 1u);
      EXPECT_TRUE(Contains(said[0], c.putBack ? "put back " + file + ".bus" : "as " + file + ".bus.replaced"))
          << said[0];
      EXPECT_EQ(fs::exists(file + ".bus"), c.putBack);
      EXPECT_FALSE(fs::exists(aside));
    }
  }
}

// Takes the identity out of the devices file `bus`, as an edit by hand may.
void DropIdentity(const std::string& bus) {
  std::string text = ReadText(bus);
  const std::size_t at = text.find(" id=\"");
  ASSERT_NE(at, std::string::npos) << text;
  text.erase(at, text.find('"', at + 5) + 1 - at);
  std::ofstream(bus, std::ios::trunc) << text;
}

// The identity the devices file `bus` holds, as written.
std::string IdentityIn(const std::string& bus) {
  const std::string text = ReadText(bus);
  const std::size_t at = text.find(" id=\"");
  return at == std::string::npos ? std::string() : text.substr(at + 5, text.find('"', at + 5) - at - 5);
}

// A project records the devices file it worked with: one put in its place is refused, while a file
// removed starts the devices afresh and one without identity (an earlier version's) is taken.
TEST(DtmframeReplacedDevices, AProjectTakesOnlyTheDevicesFileItWorkedWith) {
  const std::string kOtherTag = "5151515151515151515151515151515151515151515151515151515151515151";
  const struct {
    const char* name;
    std::function<void(const std::string& p, const std::string& o)> change;
    int exitCode;
    std::string says;
  } cases[] = {
      {"another project's file copied in its place",
       [](const std::string& p, const std::string& o) {
         fs::copy_file(o + ".bus", p + ".bus", fs::copy_options::overwrite_existing);
       },
       1, "was made anew since the project last worked: the devices it worked with are not found"},
      {"removed", [](const std::string& p, const std::string&) { fs::remove(p + ".bus"); }, 0, "unchanged"},
      {"without identity", [](const std::string& p, const std::string&) { DropIdentity(p + ".bus"); }, 0,
       kTag},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const std::string p = ProjectWithTaggedDevice(dir, "p.xml"), o = dir.File("o.xml");
    ASSERT_EQ(RunDtmframe("project new " + o + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
    ASSERT_EQ(RunDtmframe("request --project " + o + " 2 write 1 " + kOtherTag).exitCode, 0);
    c.change(p, o);
    const std::string project = ReadText(p);
    const ProgramRun run = RunDtmframe("request --project " + p + " 2 read 1");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    EXPECT_TRUE(Contains(run.out, c.says)) << run.out;
    EXPECT_FALSE(Contains(run.out, TagShown(kOtherTag))) << run.out;
    EXPECT_EQ(ReadText(p), project);
    if (c.exitCode != 0) continue;
    // The next write gives the file the identity the project records.
    ASSERT_EQ(RunDtmframe("request --project " + p + " 2 write 1 " + kOtherTag).exitCode, 0);
    EXPECT_TRUE(Contains(ReadText(p), "devicesId=\"" + IdentityIn(p + ".bus") + "\""));
    const ProgramRun again = RunDtmframe("request --project " + p + " 2 read 1");
    EXPECT_EQ(again.exitCode, 0) << again.out;
    EXPECT_TRUE(Contains(again.out, TagShown(kOtherTag))) << again.out;
  }
}

// p.xml.bus is shared: q.xml.bus links to it, and both projects record its identity. Edited by hand
// without its identity and written through p, it keeps the identity both record, so q still takes it.
TEST(DtmframeReplacedDevices, ASharedDevicesFileEditedByHandStaysTheOneItsProjectsWorkedWith) {
  TempDirectory dir;
  const std::string p = ProjectWithTaggedDevice(dir, "p.xml"), q = dir.File("q.xml");
  const std::string kNewTag = "4242424242424242424242424242424242424242424242424242424242424242";
  fs::copy_file(p, q);
  fs::create_symlink("p.xml.bus", q + ".bus");
  const std::string id = IdentityIn(p + ".bus");
  ASSERT_FALSE(id.empty());
  DropIdentity(p + ".bus");

  ASSERT_EQ(RunDtmframe("request --project " + p + " 2 write 1 " + kNewTag).exitCode, 0);
  EXPECT_EQ(IdentityIn(p + ".bus"), id);
  const ProgramRun read = RunDtmframe("request --project " + q + " 2 read 1");
  EXPECT_EQ(read.exitCode, 0) << read.out;
  EXPECT_TRUE(Contains(read.out, TagShown(kNewTag))) << read.out;
  EXPECT_FALSE(Contains(read.out, "made anew")) << read.out;
}

// s.xml.bus was copied as c.xml.bus (c.xml a copy of s.xml) and s.xml replaced: the devices a.xml's
// link reached are in s.xml.bus.replaced or c.xml.bus, which hold one identity. The refusal names both
// and sends a.xml to neither.
TEST(DtmframeReplacedDevices, CopiesOfADevicesFileAreAllNamedAndNoneIsChosen) {
  TempDirectory dir;
  const std::string s = ProjectWithTaggedDevice(dir, "s.xml"), a = dir.File("a.xml"), c = dir.File("c.xml");
  fs::copy_file(s, a);
  fs::copy_file(s, c);
  fs::create_symlink("s.xml.bus", a + ".bus");
  fs::copy_file(s + ".bus", c + ".bus");
  ASSERT_EQ(RunDtmframe("project new --force " + s + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  ASSERT_EQ(RunDtmframe("request --project " + s + " 2 write 1 " + kTag).exitCode, 0);

  const std::string project = ReadText(a);
  const ProgramRun run = RunDtmframe("request --project " + a + " 2 read 1");
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(Contains(run.out,
                       "was made anew since the project last worked: the devices it reached are in "
                       "one of " +
                           c + ".bus, " + s + ".bus.replaced, which hold the same identity"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "which of them holds them cannot be told")) << run.out;
  EXPECT_FALSE(Contains(run.out, "link it to that file")) << run.out;
  EXPECT_EQ(ReadText(a), project);
}

// A project whose own devices file is missing makes it anew under the identity it records: its next
// commands take it, though a command was killed after writing it and before recording it, and a copy
// of a project with no devices file beside it works on its own devices.
TEST(DtmframeReplacedDevices, ADevicesFileAProjectMakesAnewIsTheOneItWorksWith) {
  const std::string kNewTag = "4242424242424242424242424242424242424242424242424242424242424242";
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "a copied project" : "killed before the project recorded its devices file");
    TempDirectory dir;
    const std::string p = ProjectWithTaggedDevice(dir, "p.xml");
    const std::string file = copy ? dir.File("c.xml") : p;
    if (copy) {
      fs::copy_file(p, file);
      ASSERT_EQ(RunDtmframe("request --project " + file + " 2 write 1 " + kNewTag).exitCode, 0);
    } else {
      fs::remove(p + ".bus");
      const std::string project = ReadText(p);
      // Its first rename puts the devices file in place, the second would the project.
      const ProgramRun cut = RunShell(
          "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 "
          "-e inject=rename,renameat,renameat2:signal=KILL:when=2 '" DTMFRAME_PROGRAM "' request --project " +
          p + " 2 write 1 " + kNewTag + " 2>&1");
      ASSERT_TRUE(Contains(ReadText(p + ".bus"), kNewTag)) << cut.out;
      ASSERT_EQ(ReadText(p), project) << cut.out;
    }
    const ProgramRun read = RunDtmframe("request --project " + file + " 2 read 1");
    EXPECT_EQ(read.exitCode, 0) << read.out;
    EXPECT_TRUE(Contains(read.out, TagShown(kNewTag))) << read.out;
    EXPECT_TRUE(Contains(ReadText(file), "devicesId=\"" + IdentityIn(file + ".bus") + "\""));
    if (copy) {
      const ProgramRun own = RunDtmframe("request --project " + p + " 2 read 1");
      EXPECT_EQ(own.exitCode, 0) << own.out;
      EXPECT_TRUE(Contains(own.out, TagShown(kTag))) << own.out;
    }
  }
}

}  // namespace
}  // namespace frame
