// dtmframe run as a person runs it: exit codes, messages and the main commands end to end.
#include <gtest/gtest.h>

#include <regex>

#include "frame/host/project_file.h"
#include "frame_test_support.h"

namespace frame {
namespace {

// Each test starts the program through RunDtmframe with a line of arguments and judges it by the
// exit code and the text it printed. Three outcomes are told apart: 0 for work done, 1 for work
// that failed although the command line was valid, and 2 for a command line that cannot be used as
// typed, an unregistered ProgID included. Tests that need a project file keep it in their own
// TempDirectory and pass its path from one command to the next.
TEST(DtmframeCli, AWrongCommandLineIsAUsageError) {
  // Besides missing and unknown commands, the list holds a project without a ProgID, a number with
  // a letter after it (1x), a request verb that does not exist and a timeout of zero.
  for (const char* arguments :
       {"", "bogus", "info", "project", "project new only-a-file.xml", "request KRN40DTM.DTMCore.1 read 1x",
        "request KRN40DTM.DTMCore.1 fetch 1", "--timeout 0 list"}) {
    const ProgramRun run = RunDtmframe(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
  }
}

TEST(DtmframeCli, HelpIsOfferedOnEveryCommand) {
  // Help goes before the check for missing arguments: "project new --help" gives 0, while "project
  // new" with a file alone gives 2.
  for (const char* arguments : {"--help", "list --help", "project --help", "project new --help",
                                "project show --help", "upload --help", "request --help", "demo --help"}) {
    const ProgramRun run = RunDtmframe(arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments;
    EXPECT_TRUE(Has(run.out, "Usage:")) << arguments << "\n" << run.out;
  }
}

TEST(DtmframeCli, RegisterAndListShowTheDtmsAndTheirDeviceTypes) {
  const ProgramRun reg = RunDtmframe("register");
  EXPECT_EQ(reg.exitCode, 0) << reg.out;
  EXPECT_TRUE(Has(reg.out, "KRN40DTM.so")) << reg.out;
  const ProgramRun list = RunDtmframe("list");
  EXPECT_EQ(list.exitCode, 0) << list.out;
  EXPECT_TRUE(Has(list.out, "KRN40DTM.DTMCore.1  device DTM  {39E53A6C-E36F-4192-8B98-74708957E255}"))
      << list.out;
  // The text breaks off before any closing bracket, so the line may say more after the
  // deviceTypeId.
  EXPECT_TRUE(Has(list.out, "device type: KRN40 (manufacturerId 78, deviceTypeId 3194")) << list.out;
}

TEST(DtmframeCli, AProjectIsCreatedAndShown) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  const ProgramRun created = RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1");
  ASSERT_EQ(created.exitCode, 0) << created.out;
  const ProgramRun shown = RunDtmframe("project show " + file);
  EXPECT_EQ(shown.exitCode, 0) << shown.out;
  // Entries are numbered in the order of the command line: QuillonDTM comes first, so the KRN40 is
  // DTM2.
  EXPECT_TRUE(Has(shown.out, "DTM2  KRN40DTM.DTMCore.1")) << shown.out;
  EXPECT_TRUE(Has(shown.out, "tag 'KRN40', bus address 3, stored data set")) << shown.out;
  EXPECT_TRUE(Has(shown.out, "state default")) << shown.out;
}

TEST(DtmframeCli, ATruncatedOrMalformedProjectIsRefusedWithExitOne) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " KRN40DTM.DTMCore.1").exitCode, 0);
  const std::string whole = ReadText(file);
  // The unnamed stream closes at the end of the statement, so the half file is on disk before
  // dtmframe reads it.
  std::ofstream(dir.File("cut.xml")) << whole.substr(0, whole.size() / 2);
  // This one is well-formed XML, so it has to be refused for its content: the Dtm element carries
  // nothing.
  std::ofstream(dir.File("junk.xml")) << "<DtmFrameProject version='1'><Dtm/></DtmFrameProject>";
  for (const char* name : {"cut.xml", "junk.xml", "absent.xml"}) {
    const ProgramRun run = RunDtmframe("project show " + dir.File(name));
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_TRUE(Has(run.out, "dtmframe: ") && Has(run.out, name)) << run.out;
  }
  EXPECT_TRUE(Has(RunDtmframe("project show " + dir.File("cut.xml")).out, "malformed or truncated XML"));
}

TEST(DtmframeCli, ASaveThatFailsMidwayKeepsThePreviousProject) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  Project small;
  small.entries.push_back({u"DTM1", u"KRN40DTM.DTMCore.1", u"KRN40", {}, {}, 0, {1, 2, 3}});
  // Written by the test process itself, so the file size limit set for the next command does not
  // touch it.
  WriteProjectFile(file, small);
  const std::string before = ReadText(file);
  // Files may grow to 8 KiB only: the new project (tens of KiB) breaks off while it is written.
  const ProgramRun run =
      RunDtmframe("project new --force " + file + " KRN40DTM.DTMCore.1", "trap '' XFSZ; ulimit -f 8; exec");
  // An ignored XFSZ stays ignored across exec, so passing the limit makes the write fail instead
  // of killing the process, and dtmframe can report the failure and exit by itself.
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(Has(run.out, "the previous file is unchanged")) << run.out;
  EXPECT_EQ(ReadText(file), before);
  // A directory where the file should be cannot be replaced either.
  const ProgramRun onDirectory = RunDtmframe("project new " + dir.Path() + " KRN40DTM.DTMCore.1");
  EXPECT_EQ(onDirectory.exitCode, 1) << onDirectory.out;
}

TEST(DtmframeCli, UploadWithTracePrintsTheProgressAndEveryAccess) {
  // Under QuillonDTM's channel at the address asked for (on the simulated channel, at the DTM's own).
  const ProgramRun run = RunDtmframe("--trace upload --address 9 KRN40DTM.DTMCore.1");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "trace: read  address 9 slot ") || Has(run.out, "trace: read  address 0 slot "))
      << run.out;
  EXPECT_TRUE(Has(run.out, "100 %")) << run.out;
  EXPECT_TRUE(Has(run.out, " (KRN40DTM.DTMCore.1) succeeded")) << run.out;
}

TEST(DtmframeCli, ATransferOnThePaSegmentPrintsItsBusTimeBesideTheTotalTime) {
  const ProgramRun run = RunDtmframe("download --segment pa KRN40DTM.DTMCore.1");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::regex times("PA segment: bus time ([0-9]+)\\.[0-9] ms, total time [0-9]+\\.[0-9] ms");
  std::smatch match;
  // Must stop the test on failure, because match[1] is converted to a number next.
  ASSERT_TRUE(std::regex_search(run.out, match, times)) << run.out;
  // Only the whole milliseconds are captured: 12.3 ms gives 12 and passes, 0.4 ms gives 0 and
  // fails.
  EXPECT_GT(std::stoi(match[1]), 0) << "no telegram was timed";
  EXPECT_FALSE(Has(RunDtmframe("upload KRN40DTM.DTMCore.1").out, "PA segment")) << "timed without the option";
  EXPECT_NE(RunDtmframe("upload --segment dp KRN40DTM.DTMCore.1").exitCode, 0);
}

TEST(DtmframeCli, ARequestPrintsTheRepliesThatReachTheControl) {
  const ProgramRun run = RunDtmframe("request KRN40DTM.DTMCore.1 read 1");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // The reply number expected is a hundred times the number requested: 1 gives 100, and 91 below
  // gives 9100.
  EXPECT_TRUE(Has(run.out, "reply 100: <ViewData><ControlData tag=\"PHYTag\"")) << run.out;
  const ProgramRun offline = RunDtmframe("request KRN40DTM.DTMCore.1 read 91");
  EXPECT_EQ(offline.exitCode, 0) << offline.out;
  EXPECT_TRUE(Has(offline.out, "reply 9100: ")) << offline.out;
}

TEST(DtmframeCli, AnUnregisteredProgIdIsAUsageError) {
  // Apart from the ProgID these lines are complete, so the unknown name alone must lead to code 2,
  // wherever the command takes it.
  for (const char* arguments :
       {"upload NoSuch.DTMCore.1", "request NoSuch.DTMCore.1 read 1",
        "project new /tmp/never-written.xml NoSuch.DTMCore.1", "info NoSuch.DTMCore.1"}) {
    const ProgramRun run = RunDtmframe(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_TRUE(Has(run.out, "NoSuch.DTMCore.1 is not a registered DTM")) << run.out;
  }
}

}  // namespace
}  // namespace frame
