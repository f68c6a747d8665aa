// The simulated devices of a project keep their values between commands, in the file beside the
// project; without a project each command starts with new devices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dtmframe_streams.h"
#include "frame/host/device_values_file.h"
#include "frame/host/project_lock.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

std::string NewValuesProject(const TempDirectory& dir) {
  const std::string file = dir.File("plant.xml");
  EXPECT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  return file;
}

TEST(DtmframeDeviceValues, WhatOneCommandLeavesOnADeviceTheNextFindsThere) {
  TempDirectory dir;
  const std::string file = NewValuesProject(dir);
  const std::string devices = file + ".bus";
  const struct {
    const char* arguments;
    const char* said;  // in the output
    bool kept;         // the devices file exists afterwards
  } steps[] = {
      // Reading changes no device: nothing is written.
      {"request --project FILE 2 read 90", "project FILE unchanged", false},
      // The offline value, then downloaded to the device in another command.
      {"request --project FILE 2 write 92 AA", "saved project FILE", false},
      {"download --project FILE 2", "kept the values of the simulated devices in FILE.bus", true},
      // The same byte typed in lower case is no change.
      {"request --project FILE 2 write 92 aa", "project FILE unchanged", true},
      // Uploaded in a third: the device gives back what was downloaded, so the project stays as it is.
      {"upload --project FILE 2", "project FILE unchanged", true},
      {"request --project FILE 2 read 91", "<ControlData tag=\"TargetDI1\" value=\"AA\"", true},
      // Written online in one command, read back in the next.
      {"request --project FILE 2 write 1 TAG", "kept the values of the simulated devices", true},
      {"request --project FILE 2 read 1", "<ControlData tag=\"PHYTag\" value=\"TAG\"", true},
  };
  for (const auto& step : steps) {
    std::string arguments = step.arguments;
    for (const auto& [from, to] : {std::pair{"FILE", file}, std::pair{"TAG", kTag}})
      if (const std::size_t at = arguments.find(from); at != std::string::npos) arguments.replace(at, 4, to);
    std::string said = step.said;
    for (const auto& [from, to] : {std::pair{"FILE", file}, std::pair{"TAG", kTag}})
      if (const std::size_t at = said.find(from); at != std::string::npos) said.replace(at, 4, to);
    const ProgramRun run = RunDtmframe(arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.out;
    EXPECT_TRUE(Contains(run.out, said)) << arguments << "\n" << run.out;
    EXPECT_EQ(fs::exists(devices), step.kept) << arguments;
  }
  // Without a project each command starts with a new device.
  ASSERT_EQ(RunDtmframe("request KRN40DTM.DTMCore.1 write 1 " + kTag).exitCode, 0);
  EXPECT_FALSE(Contains(RunDtmframe("request KRN40DTM.DTMCore.1 read 1").out, kTag));
  EXPECT_TRUE(
      Contains(RunDtmframe("request --help").out, "without --project each command starts with new devices"));
}

TEST(DtmframeDeviceValues, TheDemoLeavesItsDevicesAsItsProjectHoldsThemAndANewProjectStartsAfresh) {
  TempDirectory dir;
  const std::string file = dir.File("demo.xml");
  ASSERT_EQ(RunDtmframe("demo --project " + file).exitCode, 0);
  ASSERT_TRUE(fs::exists(file + ".bus"));
  // The demo downloaded every device before it saved: an upload brings back what the project holds.
  const ProgramRun upload = RunDtmframe("upload --project " + file + " 2");
  EXPECT_EQ(upload.exitCode, 0) << upload.out;
  EXPECT_TRUE(Contains(upload.out, "project " + file + " unchanged")) << upload.out;
  const ProgramRun replaced =
      RunDtmframe("project new --force " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1");
  EXPECT_EQ(replaced.exitCode, 0) << replaced.out;
  EXPECT_FALSE(fs::exists(file + ".bus"));
}

// A devices file written by hand, in a form a save would not give (a value listed twice, a value a new
// device holds too, values out of order), holds what the devices hold: a command that changes no
// device leaves it as it is.
TEST(DtmframeDeviceValues, AHandWrittenDevicesFileIsNotRewrittenByACommandThatChangesNoDevice) {
  TempDirectory dir;
  const std::string file = NewValuesProject(dir);
  const std::string devices = file + ".bus";
  const std::string device = "<DtmFrameDevices version='1'><Device busAddress='3' library='KRN40DTM'>";
  for (const std::string values :
       {"<Value slot='2' index='33' bytes='01'/><Value slot='2' index='33' bytes='01'/>",
        "<Value slot='2' index='34' bytes='11223344'/><Value slot='2' index='33' bytes='01'/>",
        "<Value slot='2' index='33' bytes='85'/><Value slot='2' index='34' bytes='11223344'/>"}) {
    const std::string content = device + values + "</Device></DtmFrameDevices>";
    std::ofstream(devices) << content;
    const ProgramRun run = RunDtmframe("request --project " + file + " 2 read 5 2");
    EXPECT_EQ(run.exitCode, 0) << values << "\n" << run.out;
    EXPECT_FALSE(Contains(run.out, "kept the values of the simulated devices")) << values << "\n" << run.out;
    EXPECT_EQ(ReadText(devices), content);
  }
}

TEST(DtmframeDeviceValues, ACorruptOrForeignDevicesFileIsRefusedWithItsCause) {
  TempDirectory dir;
  const std::string file = NewValuesProject(dir);
  const std::string devices = file + ".bus";
  const std::string project = ReadText(file);
  const struct {
    std::string content;  // empty: a directory stands there
    std::string cause;
  } cases[] = {
      {"<DtmFrameDevices version='1'><Device", "malformed or truncated XML"},
      {project, "the root element is not DtmFrameDevices"},
      {"<DtmFrameDevices version='2'/>", "unknown devices file version '2'"},
      {"<DtmFrameDevices version='1'><Device busAddress='3' library='NoSuchDTM'/></DtmFrameDevices>",
       "is of a kind the simulator has not ('NoSuchDTM')"},
      {"<DtmFrameDevices version='1'><Device busAddress='300' library='KRN40DTM'/></DtmFrameDevices>",
       "has a busAddress that is no number from 0 to 126"},
      {"<DtmFrameDevices version='1'><Device busAddress='3' library='KRN40DTM'><Value slot='1' index='x' "
       "bytes='AA'/></Device></DtmFrameDevices>",
       "has an index that is no number from 0 to 255"},
      {"<DtmFrameDevices version='1'><Device busAddress='3' library='KRN40DTM'><Value slot='1' index='118' "
       "bytes='AA'/></Device></DtmFrameDevices>",
       "the KRN40DTM device at bus address 3 has no value at slot 1 index 118 (1 bytes)"},
      {"<DtmFrameDevices version='1'><Device busAddress='3' library='KRN40DTM'><Value slot='1' index='118' "
       "bytes='xyz'/></Device></DtmFrameDevices>",
       "has no bytes in hex"},
      {"", "is a directory"},
  };
  for (const auto& c : cases) {
    fs::remove_all(devices);
    if (c.content.empty())
      fs::create_directory(devices);
    else
      std::ofstream(devices) << c.content;
    const ProgramRun run = RunDtmframe("upload --trace --project " + file + " 2");
    EXPECT_EQ(run.exitCode, 1) << c.cause << "\n" << run.out;
    EXPECT_TRUE(Contains(run.out, "dtmframe: ") &&
                Contains(run.out, "simulated devices file '" + devices + "'") && Contains(run.out, c.cause))
        << c.cause << "\n"
        << run.out;
    EXPECT_FALSE(Contains(run.out, "trace:")) << run.out;
    EXPECT_EQ(ReadText(file), project);
    if (!c.content.empty()) {
      EXPECT_EQ(ReadText(devices), c.content);
    }
  }
}

TEST(DtmframeDeviceValues, ANewDevicesFileTakesTheProjectsPermissionBits) {
  for (const unsigned mode : {0666u, 0640u, 0600u}) {
    TempDirectory dir;
    const std::string file = NewValuesProject(dir);
    chmod(file.c_str(), mode);
    const ProgramRun run = RunDtmframe("request --project " + file + " 2 write 1 " + kTag, "umask 022;");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(ModeOf(file + ".bus"), mode);
  }
  // So another user who may write the project may change its devices.
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) return;
  TempDirectory dir;
  const std::string file = NewValuesProject(dir);
  chmod(dir.Path().c_str(), 0777);
  chmod(file.c_str(), 0666);
  ASSERT_EQ(RunDtmframe("request --project " + file + " 2 write 1 " + kTag, "umask 022;").exitCode, 0);
  const std::string otherTag = std::string(kTag).replace(0, 2, "4C");
  const ProgramRun other =
      RunDtmframe("request --log " + dir.File("other.log") + " --project " + file + " 2 write 1 " + otherTag,
                  "setpriv --reuid=65534 --regid=65534 --clear-groups");
  EXPECT_EQ(other.exitCode, 0) << other.out;
  EXPECT_TRUE(Contains(ReadText(file + ".bus"), otherTag));
}

// Root working on another user's project makes the devices file that user's, so that the project's
// owner may still run everything on it.
TEST(DtmframeDeviceValues, ANewDevicesFileMadeByRootBelongsToTheProjectsOwner) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no other user to run as";
  TempDirectory dir;
  const std::string file = NewValuesProject(dir);
  chmod(dir.Path().c_str(), 0777);
  chmod(file.c_str(), 0600);
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  const ProgramRun run = RunDtmframe("request --project " + file + " 2 write 1 " + kTag, "umask 022;");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  struct stat devices {};
  ASSERT_EQ(stat((file + ".bus").c_str(), &devices), 0);
  EXPECT_EQ(devices.st_uid, 65534u);
  EXPECT_EQ(devices.st_gid, 65534u);
  const ProgramRun owner =
      RunDtmframe("request --log " + dir.File("owner.log") + " --project " + file + " 2 read 1",
                  "setpriv --reuid=65534 --regid=65534 --clear-groups");
  EXPECT_EQ(owner.exitCode, 0) << owner.out;
  EXPECT_TRUE(Contains(owner.out, kTag)) << owner.out;
  // The same for the lock a command of root's holds: the owner's command waits for it.
  const ProjectLock lock(file, std::chrono::milliseconds(0));
  struct stat held {};
  ASSERT_EQ(stat(lock.LockPath().c_str(), &held), 0);
  EXPECT_EQ(held.st_uid, 65534u);
}

TEST(DtmframeDeviceValues, ADevicesFileWrittenByHandIsNotRewrittenByARead) {
  // A new KRN40's tag (slot 1, index 118), and a value its slot 6 index 21 has not.
  const std::string newTag = "0176A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF";
  const auto value = [](const std::string& slotIndex, const std::string& bytes) {
    return "<Value " + slotIndex + " bytes='" + bytes + "'/>";
  };
  const std::string tagAt = "slot='1' index='118'", modeAt = "slot='6' index='21'";
  const struct {
    const char* name;
    std::string values;
    std::string tag;  // the tag the read shows
  } cases[] = {
      {"a value listed twice", value(tagAt, newTag) + value(tagAt, kTag), kTag},
      {"values in another order", value(modeAt, "08") + value(tagAt, kTag), kTag},
      {"a value a new device has", value(tagAt, newTag) + value(modeAt, "08"), newTag},
      {"only values a new device has", value(tagAt, newTag), newTag},
  };
  TempDirectory dir;
  const std::string file = NewValuesProject(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string devices = "<DtmFrameDevices version='1'><Device busAddress='3' library='KRN40DTM'>" +
                                c.values + "</Device></DtmFrameDevices>";
    std::ofstream(file + ".bus") << devices;
    const ProgramRun run = RunDtmframe("request --project " + file + " 2 read 1");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(Contains(run.out, "<ControlData tag=\"PHYTag\" value=\"" + c.tag + "\"")) << run.out;
    EXPECT_FALSE(Contains(run.out, "kept the values")) << run.out;
    EXPECT_EQ(ReadText(file + ".bus"), devices);
  }
}

}  // namespace
}  // namespace frame
