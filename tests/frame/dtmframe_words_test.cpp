// dtmframe names things for what they are: a class that is no DTM, what is lost without a project,
// a module folder that is none, a folder or FIFO where a devices file would be; and no previous file
// where a first save failed, no save request on a command that saves nothing, no DTM created for a
// project that was not saved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "dtmframe_streams.h"

namespace frame {
namespace {

TEST(DtmframeWords, AClassThatIsNoDtmIsNamedForWhatItIsAndRefusedAsAnArgument) {
  TempDirectory dir;
  const std::string project = dir.File("p.xml");
  struct Case {
    std::string arguments;
    std::string said;
  };
  const std::string control = "PrjKRG60PDTM.UserCntrl is a user-interface control, not a DTM";
  const Case cases[] = {
      {"upload PrjKRG60PDTM.UserCntrl", control},
      {"pages PrjKRG60PDTM.UserCntrl", control},
      {"info PrjKRG60PDTM.UserCntrl", control},
      {"project new '" + project + "' QuillonDTM.DTMCore.1 PrjKRG60PDTM.UserCntrl", control},
      {"request JQXDTMGUI.ATLJQX.1 read 1", "JQXDTMGUI.ATLJQX.1 is a user-interface control, not a DTM"},
      {"download QuillonDTM.QuillonCommunication.1",
       "QuillonDTM.QuillonCommunication.1 is a helper class, not a DTM"},
  };
  for (const Case& c : cases) {
    const SeparateStreams run = RunDtmframeApart(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.err;
    EXPECT_EQ(Count(run.err, c.said), 1u) << c.arguments << "\n" << run.err;
    EXPECT_FALSE(Contains(run.err, "communication DTM")) << c.arguments << "\n" << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(project));
}

TEST(DtmframeWords, WorkWithoutAProjectSaysOnceThatWhatItChangedIsNotKept) {
  struct Case {
    const char* arguments;
    const char* said;  // nullptr: the work changed nothing
  };
  const Case cases[] = {
      {"request KRN40DTM.DTMCore.1 write 6 0000000000 00 1",
       "the values written to the simulated device of DTM2 (KRN40DTM.DTMCore.1) go when the command ends"},
      {"request KRN40DTM.DTMCore.1 write 92 09",
       "the changed data set of DTM2 (KRN40DTM.DTMCore.1) goes when the command ends"},
      {"download KRN40DTM.DTMCore.1",
       "the changed data set of DTM2 (KRN40DTM.DTMCore.1) and the values written to its simulated device go "
       "when the command ends"},
      {"request KRN40DTM.DTMCore.1 read 1", nullptr},
  };
  for (const Case& c : cases) {
    const SeparateStreams run = RunDtmframeApart(std::string(c.arguments) + " --quiet");
    EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.err;
    EXPECT_EQ(Count(run.out, "nothing is saved without --project FILE: "), c.said ? 1u : 0u)
        << c.arguments << "\n"
        << run.out;
    if (c.said) {
      EXPECT_TRUE(Contains(run.out, c.said)) << c.arguments << "\n" << run.out;
    }
  }
}

TEST(DtmframeWords, AModuleFolderThatIsNoFolderIsSaidAsThat) {
  TempDirectory dir;
  const std::string file = dir.File("not-a-folder");
  std::ofstream(file) << "x";
  for (const std::string& folder : {dir.File("missing"), file}) {
    const SeparateStreams run = RunDtmframeApart("list", "KRN_MODULE_DIR='" + folder + "'");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, "KRN_MODULE_DIR names no folder: '" + folder + "'")) << run.err;
    EXPECT_FALSE(Contains(run.err, "log")) << run.err;
  }
}

TEST(DtmframeWords, CountsLogSourcesControlsAndVanishedDevicesAreSaidAsWhatTheyAre) {
  TempDirectory dir;
  const std::string one = dir.File("one.xml"), two = dir.File("two.xml");
  EXPECT_TRUE(
      Contains(RunDtmframeApart("project new '" + one + "' KRN40DTM.DTMCore.1").out, "saved 1 DTM to "));
  EXPECT_TRUE(
      Contains(RunDtmframeApart("project new '" + two + "' QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").out,
               "saved 2 DTMs to "));

  // A log the environment chose is not said to come from --log.
  const SeparateStreams environment = RunDtmframeApart("list", "KRN_LOG_FILE='" + one + "'");
  EXPECT_EQ(environment.exitCode, 2) << environment.err;
  EXPECT_TRUE(Contains(environment.err, "the environment variable KRN_LOG_FILE names it")) << environment.err;
  EXPECT_FALSE(Contains(environment.err, "--log FILE chooses another")) << environment.err;

  // A project that holds a control names the file and the DTM.
  std::string text = ReadText(two);
  text.replace(text.find("KRN40DTM.DTMCore.1"), 18, "PrjKRG60PDTM.UserCntrl");
  const std::string control = dir.File("control.xml");
  std::ofstream(control) << text;
  const SeparateStreams shown = RunDtmframeApart("project show '" + control + "'");
  EXPECT_EQ(shown.exitCode, 1) << shown.err;
  EXPECT_TRUE(Contains(shown.err, "project file '" + control +
                                      "': DTM2 (PrjKRG60PDTM.UserCntrl): PrjKRG60PDTM.UserCntrl is a "
                                      "user-interface control, not a DTM"))
      << shown.err;

  // A device that fell off the bus is said to give no answer, from the access it stopped at.
  const SeparateStreams vanished =
      RunDtmframeApart("--quiet request KRN40DTM.DTMCore.1 read 1 --vanish-after 3");
  EXPECT_EQ(vanished.exitCode, 1) << vanished.err;
  EXPECT_TRUE(
      Contains(vanished.err, "dtmframe: no answer from the device at bus address 5 from its access 4 on"))
      << vanished.err;
  const SeparateStreams answered = RunDtmframeApart("--quiet request KRN40DTM.DTMCore.1 read 1");
  EXPECT_FALSE(Contains(answered.err, "no answer")) << answered.err;
}

TEST(DtmframeWords, ProjectShowSpeaksOfNoSaveItDoesNotMake) {
  TempDirectory dir;
  const std::string project = dir.File("p.xml");
  ASSERT_EQ(RunDtmframe("--quiet project new '" + project +
                        "' QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1 KSM50PDTM.DTMCore.1 KSM51PDTM.DTMCore.1 "
                        "KRG60PDTM.DTMCore.1 KHX70PPDTM.DTMCore.1")
                .exitCode,
            0);
  ASSERT_EQ(RunDtmframe("--quiet upload --project '" + project + "' 2").exitCode, 0);
  const std::string before = ReadText(project);
  const SeparateStreams shown = RunDtmframeApart("project show '" + project + "'");
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(Contains(shown.out, "DTM6  KHX70PPDTM.DTMCore.1")) << shown.out;
  EXPECT_FALSE(Contains(shown.out + shown.err, "asks to save")) << shown.err;
  EXPECT_EQ(ReadText(project), before);
}

TEST(DtmframeWords, AFailedSaveSpeaksOfAPreviousFileOnlyWhereThereWasOne) {
  TempDirectory dir;
  const std::string project = dir.File("p.xml"), bus = project + ".bus";
  // No file may grow past the limit: a save breaks off while it writes.
  const auto limited = [](int kib) { return "trap '' XFSZ; ulimit -f " + std::to_string(kib) + "; exec"; };
  const std::string writeTag = "--quiet request --project '" + project + "' 2 write 1 " + kTag;

  const ProgramRun firstProject =
      RunDtmframe("project new '" + project + "' QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1", limited(8));
  EXPECT_EQ(firstProject.exitCode, 1) << firstProject.out;
  EXPECT_FALSE(Contains(firstProject.out, "created")) << firstProject.out;  // no project holds them
  EXPECT_TRUE(Contains(firstProject.out, "cannot write project file '" + project +
                                             "': File too large (no file "
                                             "was made)"))
      << firstProject.out;
  EXPECT_FALSE(std::filesystem::exists(project));

  ASSERT_EQ(RunDtmframe("project new '" + project + "' QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  const ProgramRun firstDevices = RunDtmframe(writeTag, limited(0));
  EXPECT_EQ(firstDevices.exitCode, 1) << firstDevices.out;
  EXPECT_TRUE(Contains(firstDevices.out, "cannot write simulated devices file '" + bus +
                                             "': File too large (no file was made)"))
      << firstDevices.out;
  EXPECT_FALSE(Contains(firstDevices.out, "previous file")) << firstDevices.out;
  EXPECT_FALSE(std::filesystem::exists(bus));

  ASSERT_EQ(RunDtmframe(writeTag).exitCode, 0);
  const std::string devices = ReadText(bus);
  const ProgramRun again = RunDtmframe(
      "--quiet request --project '" + project + "' 2 write 1 " + std::string(kTag.size(), '3'), limited(0));
  EXPECT_EQ(again.exitCode, 1) << again.out;
  EXPECT_TRUE(Contains(again.out, "cannot write simulated devices file '" + bus +
                                      "': File too large (the previous file is unchanged)"))
      << again.out;
  EXPECT_EQ(ReadText(bus), devices);
}

TEST(DtmframeWords, WhatStandsAtTheDevicesFileNameIsCalledWhatItIs) {
  const struct {
    const char* kind;
    void (*make)(const std::string& bus);
  } cases[] = {
      {"a directory",
       [](const std::string& bus) {
         std::filesystem::create_directory(bus);
         std::ofstream(bus + "/notes.txt") << "the user's";
       }},
      {"a FIFO", [](const std::string& bus) { mkfifo(bus.c_str(), 0644); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDirectory dir;
    const std::string project = dir.File("p.xml"), bus = project + ".bus";
    ASSERT_EQ(RunDtmframe("project new '" + project + "' KRN40DTM.DTMCore.1").exitCode, 0);
    const std::string before = ReadText(project);
    c.make(bus);
    const ProgramRun run = RunDtmframe("project new --force '" + project + "' KSM50PDTM.DTMCore.1");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(Contains(run.out, "simulated devices file '" + bus + "' is " + c.kind +
                                      ", not a simulated devices file, so it is left alone"))
        << run.out;
    EXPECT_FALSE(Contains(run.out, "holds no simulated devices")) << run.out;
    EXPECT_FALSE(Contains(run.out, "created")) << run.out;
    EXPECT_EQ(ReadText(project), before);
    struct stat status {};
    ASSERT_EQ(lstat(bus.c_str(), &status), 0);
    EXPECT_FALSE(S_ISREG(status.st_mode));
    if (S_ISDIR(status.st_mode)) {
      EXPECT_EQ(ReadText(bus + "/notes.txt"), "the user's");
    }
  }
}

}  // namespace
}  // namespace frame
