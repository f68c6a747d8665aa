// Other roads to a replaced project's devices: links through links, hard links beside symbolic ones,
// a project replaced twice, a kept name already taken, and a log at a lock a put-back link leads to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dtmframe_streams.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

const std::string kOther = "5151515151515151515151515151515151515151515151515151515151515151";

std::string TaggedProject(const TempDirectory& dir, const std::string& name) {
  const std::string file = dir.File(name);
  EXPECT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  EXPECT_EQ(RunDtmframe("request --project " + file + " 2 write 1 " + kTag).exitCode, 0);
  return file;
}

std::string Tag(const std::string& value) {
  return "<ControlData tag=\"PHYTag\" value=\"" + value + "\"";
}

// r.xml.bus -> q.xml.bus -> p.xml.bus (a link to a link). Replacing q removes q's link: r's devices
// are still in p.xml.bus, yet r is told they are gone, and once q's new project writes q.xml.bus, r
// takes q's new device as its own.
TEST(DtmframeLinkedDevices, ALinkThroughTheReplacedProjectsLinkKeepsItsDevices) {
  TempDirectory dir;
  const std::string p = TaggedProject(dir, "p.xml"), q = dir.File("q.xml"), r = dir.File("r.xml");
  fs::copy_file(p, q);
  fs::copy_file(p, r);
  fs::create_symlink("p.xml.bus", q + ".bus");
  fs::create_symlink("q.xml.bus", r + ".bus");
  ASSERT_TRUE(Contains(RunDtmframe("request --project " + r + " 2 read 1").out, Tag(kTag)));

  const ProgramRun replaced =
      RunDtmframe("project new --force " + q + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1");
  ASSERT_EQ(replaced.exitCode, 0) << replaced.out;
  const ProgramRun before = RunDtmframe("request --project " + r + " 2 read 1");
  EXPECT_FALSE(Contains(before.out, "the devices it reached are gone"))
      << before.out;  // they are in p.xml.bus

  ASSERT_EQ(RunDtmframe("request --project " + q + " 2 write 1 " + kOther).exitCode, 0);
  const ProgramRun after = RunDtmframe("request --project " + r + " 2 read 1");
  EXPECT_FALSE(Contains(after.out, Tag(kOther))) << "r took the new project q's device:\n" << after.out;
  const ProgramRun upload = RunDtmframe("upload --project " + r + " 2");
  EXPECT_FALSE(Contains(ReadText(r), kOther)) << upload.out;
}

// q.xml.bus -> p.xml.bus, and p.xml.bus has a second (hard) name. Replacing p removes the name
// p.xml.bus: q's devices are kept under h.bus, yet q is told they are gone, and q later takes p's new
// device as its own.
TEST(DtmframeLinkedDevices, ASymbolicLinkToAHardLinkedDevicesFileKeepsItsDevices) {
  TempDirectory dir;
  const std::string p = TaggedProject(dir, "p.xml"), q = dir.File("q.xml");
  fs::copy_file(p, q);
  fs::create_symlink("p.xml.bus", q + ".bus");
  fs::create_hard_link(p + ".bus", dir.File("h.bus"));
  ASSERT_EQ(RunDtmframe("project new --force " + p + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  const ProgramRun before = RunDtmframe("request --project " + q + " 2 read 1");
  EXPECT_FALSE(Contains(before.out, "the devices it reached are gone")) << before.out;  // in h.bus

  ASSERT_EQ(RunDtmframe("request --project " + p + " 2 write 1 " + kOther).exitCode, 0);
  const ProgramRun after = RunDtmframe("request --project " + q + " 2 read 1");
  EXPECT_FALSE(Contains(after.out, Tag(kOther))) << "q took the new project p's device:\n" << after.out;
}

// p replaced twice: q's devices are in p.xml.bus.replaced, the second project's in -2; q is sent to -2.
TEST(DtmframeLinkedDevices, AProjectReplacedTwiceNamesTheFileThatHoldsTheLinkedDevices) {
  TempDirectory dir;
  const std::string p = TaggedProject(dir, "p.xml"), q = dir.File("q.xml");
  fs::copy_file(p, q);
  fs::create_symlink("p.xml.bus", q + ".bus");
  const std::string project = "project new --force " + p + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1";
  ASSERT_EQ(RunDtmframe(project).exitCode, 0);
  ASSERT_EQ(RunDtmframe("request --project " + p + " 2 write 1 " + kOther).exitCode, 0);
  ASSERT_EQ(RunDtmframe(project).exitCode, 0);
  ASSERT_TRUE(Contains(ReadText(p + ".bus.replaced"), kTag));
  ASSERT_TRUE(Contains(ReadText(p + ".bus.replaced-2"), kOther));

  const ProgramRun run = RunDtmframe("request --project " + q + " 2 read 1");
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_FALSE(Contains(run.out, "the devices it reached are kept as " + p + ".bus.replaced-2")) << run.out;
  // Doing as told hands q the second project's devices.
  fs::remove(q + ".bus");
  fs::create_symlink("p.xml.bus.replaced-2", q + ".bus");
  EXPECT_FALSE(Contains(RunDtmframe("request --project " + q + " 2 read 1").out, Tag(kOther)));
}

// A file of the user's at FILE.bus.replaced, and no replacement ever: q is told its project was
// replaced, its devices are kept in the user's notes, and to remove them.
TEST(DtmframeLinkedDevices, AFileAtTheKeptNameIsNoReplacement) {
  TempDirectory dir;
  const std::string p = TaggedProject(dir, "p.xml"), q = dir.File("q.xml");
  fs::copy_file(p, q);
  fs::create_symlink("p.xml.bus", q + ".bus");
  std::ofstream(p + ".bus.replaced") << "the user's notes\n";
  const ProgramRun run = RunDtmframe("request --project " + q + " 2 read 1");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_FALSE(Contains(run.out, "since the project that held it was replaced")) << run.out;
  EXPECT_TRUE(Contains(run.out, Tag(kTag))) << run.out;
}

// p.xml.bus -> shared.bus, moved aside by a replacement killed before its save. `--log shared.bus.lock`
// is checked while the link is aside, taken, and the put-back link's lock removes it with the log.
TEST(DtmframeLinkedDevices, ALogAtTheLockOfADevicesFilePutBackIsRefused) {
  TempDirectory dir;
  const std::string p = dir.File("p.xml"), shared = dir.File("shared.bus");
  ASSERT_EQ(RunDtmframe("project new " + p + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  std::ofstream(shared) << "<DtmFrameDevices version='1'/>\n";
  fs::create_symlink("shared.bus", p + ".bus");
  ASSERT_EQ(RunDtmframe("request --project " + p + " 2 write 1 " + kTag).exitCode, 0);
  const ProgramRun cut =
      RunShell("cd '" + dir.Path() +
               "' && strace -f -o /dev/null -e inject=rename:signal=KILL:when=2 '" DTMFRAME_PROGRAM
               "' project new --force p.xml QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1 2>&1");
  ASSERT_FALSE(fs::exists(fs::symlink_status(p + ".bus"))) << cut.out;  // moved aside
  fs::remove(shared + ".lock");  // left by the killed command; the log check makes it anew

  const std::string log = dir.File("shared.bus.lock");
  const ProgramRun run = RunDtmframe("--log " + log + " request --project " + p + " 2 read 1");
  EXPECT_NE(run.exitCode, 0) << "taken as the log:\n" << run.out;
  EXPECT_TRUE(fs::exists(log) || run.exitCode != 0) << "the log was removed with the lock:\n" << run.out;
}

// The lock of the devices file named another way than the command names the project: an absolute
// log beside a relative project, a relative log beside a project in a sub-folder whose devices file
// links up, and a link to the lock. Each is taken as the log and removed with the lock.
TEST(DtmframeLinkedDevices, TheDevicesLockSpelledAnotherWayIsRefusedAsALog) {
  TempDirectory dir;
  const std::string p = TaggedProject(dir, "p.xml");
  fs::create_directory(dir.File("sub"));
  fs::copy_file(p, dir.File("sub/q.xml"));
  fs::create_symlink("../p.xml.bus", dir.File("sub/q.xml.bus"));
  fs::create_symlink("p.xml.bus.lock", dir.File("mylog"));
  const struct {
    const char* name;
    std::string arguments;
  } cases[] = {
      {"an absolute log, a relative project",
       "--log " + dir.File("p.xml.bus.lock") + " request --project p.xml 2 read 90"},
      {"a relative log, a linked project in a sub-folder",
       "--log p.xml.bus.lock request --project sub/q.xml 2 read 90"},
      {"a link to the lock", "--log mylog request --project p.xml 2 read 90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunDtmframe(c.arguments, "cd '" + dir.Path() + "' &&");
    EXPECT_EQ(run.exitCode, 2) << "taken as the log:\n" << run.out;  // refused as every kept file is
    EXPECT_TRUE(Contains(run.out, "is the lock file of the simulated devices file")) << run.out;
  }
}

// Killed once the new project is in place, before its replaced devices were set apart: they are
// aside (.p.xml.bus.replaced-...), and q, whose devices file links to p.xml.bus, is told they are gone.
TEST(DtmframeLinkedDevices, DevicesLeftAsideAreNotSaidToBeGone) {
  TempDirectory dir;
  const std::string p = TaggedProject(dir, "p.xml"), q = dir.File("q.xml");
  fs::copy_file(p, q);
  fs::create_symlink("p.xml.bus", q + ".bus");
  const ProgramRun cut =
      RunShell("cd '" + dir.Path() +
               "' && strace -f -o /dev/null -e inject=renameat2:signal=KILL:when=1 '" DTMFRAME_PROGRAM
               "' project new --force p.xml QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1 2>&1");
  ASSERT_FALSE(fs::exists(fs::symlink_status(p + ".bus"))) << cut.out;
  const ProgramRun run = RunDtmframe("request --project " + q + " 2 read 1");
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_FALSE(Contains(run.out, "the devices it reached are gone")) << run.out;
}

}  // namespace
}  // namespace frame
