// dtmframe as an engineer's tool, run as a person runs it: requests as typed, online state, options
// anywhere, work on a DTM of a project, faults on purpose, and what the DTMs logged shown where the
// user looks.
#include <gtest/gtest.h>

#include "frame_test_support.h"

namespace frame {
namespace {

// A run with its standard error apart: `out` holds standard output only.
struct SplitRun {
  int exitCode = -1;
  std::string out, err;
};

SplitRun RunSplit(const TempDirectory& dir, const std::string& arguments) {
  const std::string errFile = dir.File("stderr.txt");
  const ProgramRun run = RunDtmframe(arguments + " 2>'" + errFile + "')", "(");
  return {run.exitCode, run.out, ReadText(errFile)};
}

TEST(DtmframeRequest, ValuesNotTypedAreNoneAndEachDeviceWritesWhatItWasGiven) {
  struct Case {
    const char* arguments;
    std::vector<const char*> writes;  // trace lines that must appear
  };
  const Case cases[] = {
      // Each value has its parameter's length (the devices refuse any other); the last names AI 1.
      {"request KRG60PDTM.DTMCore.1 write 2 01 4120 40800000 0102030405060708090A0B 1",
       {"write address 5 slot 1 index 21: 01", "write address 5 slot 1 index 30: 4120",
        "write address 5 slot 1 index 32: 40800000",
        "write address 5 slot 1 index 28: 0102030405060708090A0B"}},
      {"request KSM50PDTM.DTMCore.1 write 7 01 4120 40800000 0102030405060708090A0B",
       {"write address 5 slot 1 index 21: 01", "write address 5 slot 1 index 28: 0102030405060708090A0B"}},
      {"request KRN40DTM.DTMCore.1 write 1 4B524E3430202020202020202020202020202020202020202020202020202020",
       {"write address 5 slot 1 index 118: "
        "4B524E3430202020202020202020202020202020202020202020202020202020"}},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunDtmframe(std::string(c.arguments) + " --trace");
    EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.out;
    EXPECT_TRUE(Has(run.out, "Attribute36=\"None\"")) << run.out;
    EXPECT_FALSE(Has(run.out, "refused")) << run.out;
    for (const char* write : c.writes) EXPECT_TRUE(Has(run.out, std::string("trace: ") + write)) << run.out;
  }
}

TEST(DtmframeRequest, TheOnlineStateIsAnsweredOnceTheConnectHasRun) {
  for (const char* progId : {"KRN40DTM.DTMCore.1", "KSM50PDTM.DTMCore.1", "KSM51PDTM.DTMCore.1",
                             "KRG60PDTM.DTMCore.1", "KHX70PPDTM.DTMCore.1"}) {
    const ProgramRun run = RunDtmframe(std::string("request ") + progId + " read 90 --trace");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "reply 0: <DTMInfo state='Online' />")) << run.out;
  }
  // A device that answers nothing: the connect fails, the user is told, the DTM answers offline.
  TempDirectory dir;
  const SplitRun gone = RunSplit(dir, "request KRN40DTM.DTMCore.1 read 90 --vanish-after 0");
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_TRUE(Has(gone.out, "reply 0: <DTMInfo state='OffLine' />")) << gone.out;
  EXPECT_TRUE(Has(gone.err, "could not connect to its device at bus address 5")) << gone.err;
}

TEST(DtmframeRequest, ExitCodesSayWhatHappenedAndTheErrorStreamWhy) {
  struct Case {
    const char* arguments;
    int exitCode;
    const char* err;  // a part of the error stream; empty: no message and nothing the DTMs logged
  };
  const Case cases[] = {
      // The offline save answers nothing and is taken.
      {"request KRN40DTM.DTMCore.1 write 92 01", 0, ""},
      // A value of another length than its parameter: refused with the reason, nothing stored.
      {"request KRN40DTM.DTMCore.1 write 92 0102", 1,
       "TargetDI1: the value '0102' has 2 bytes where the parameter has 1"},
      {"request KRN40DTM.DTMCore.1 write 92 0102", 1, "dtmframe: refused: invalid argument (0x80070057)"},
      // A value the DTM cannot write: its logged error is shown and the exit code says it failed.
      {"--trace request KRN40DTM.DTMCore.1 write 1 hello", 1,
       "KRN40: error: WriteTag: nothing written (Attribute1 for (1, 118): the value 'hello' is not "
       "hexadecimal text of whole bytes)"},
      // A value the device refuses: the device's own reason, without the trace.
      {"request KRN40DTM.DTMCore.1 write 1 4444202020202020202020202020202020202020202020202020202020202020 "
       "--fail 1:118",
       1,
       "KRN40: error: WriteTag: writing (1, 118) failed (The device refused the access: DP-V1 error 0xA1 "
       "(write error), errorCode '80A100')"},
      // Codes no page answers, read and write.
      {"request KRN40DTM.DTMCore.1 read 60", 1, "no page of DTM2 (KRN40DTM.DTMCore.1) answers read code 60"},
      {"request KRN40DTM.DTMCore.1 write 60 01", 1, "KRN40: warning: No page serves write code 60"},
      // A communication DTM is refused at once.
      {"request QuillonDTM.DTMCore.1 read 1", 2,
       "QuillonDTM.DTMCore.1 is a communication DTM, not a device DTM"},
  };
  TempDirectory dir;
  for (const Case& c : cases) {
    const SplitRun run = RunSplit(dir, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.out << run.err;
    if (*c.err == '\0')
      EXPECT_FALSE(Has(run.err, "dtmframe: ") || Has(run.err, ": error: ") || Has(run.err, ": warning: "))
          << c.arguments << "\n"
          << run.err;
    else
      EXPECT_TRUE(Has(run.err, c.err)) << c.arguments << "\n" << run.err;
  }
}

TEST(DtmframeRequest, WithoutAProjectAChangedDataSetIsSaidOnceToBeThrownAway) {
  const std::string said =
      "nothing is saved without --project FILE: the changed data set of DTM2 "
      "(KRN40DTM.DTMCore.1) goes when the command ends";
  const struct {
    const char* arguments;
    bool changed;
  } cases[] = {
      {"request KRN40DTM.DTMCore.1 write 92 AA", true},
      {"upload KRN40DTM.DTMCore.1", true},
      {"request KRN40DTM.DTMCore.1 read 1", false},
  };
  TempDirectory dir;
  for (const auto& c : cases) {
    const SplitRun run = RunSplit(dir, c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.out << run.err;
    const std::string both = run.out + run.err;
    EXPECT_EQ(both.find(said) != std::string::npos, c.changed) << c.arguments << "\n" << both;
    EXPECT_EQ(both.find(said), both.rfind(said)) << both;
    EXPECT_FALSE(Has(both, "asks to save")) << c.arguments << "\n" << both;
  }
}

// A page with a value of another length than its parameter's, or not given, puts nothing on the
// bus, not even the values before it.
TEST(DtmframeRequest, APageWithAnUnsoundValuePutsNothingOnTheBus) {
  TempDirectory dir;
  const SplitRun run = RunSplit(dir, "--trace request KRG60PDTM.DTMCore.1 write 2 01 4120000040800000");
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_FALSE(Has(run.out, "trace: write")) << run.out;
  EXPECT_TRUE(
      Has(run.err,
          "KRG60-P: error: WriteAIBasicSettings: nothing written (Attribute2 for (1, 30): the value "
          "'4120000040800000' has 8 bytes where the parameter has 2; Attribute3 for (1, 32): no value is "
          "given; Attribute4 for (1, 28): no value is given)"))
      << run.err;
}

TEST(DtmframeOptions, GlobalOptionsGoBeforeOrAfterTheCommand) {
  for (const char* arguments :
       {"--trace --timeout 20000 --answer buttonOk upload KRN40DTM.DTMCore.1",
        "upload KRN40DTM.DTMCore.1 --trace --timeout 20000 --answer buttonOk --verbose"}) {
    const ProgramRun run = RunDtmframe(arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.out;
    EXPECT_TRUE(Has(run.out, "trace: read  address 5 slot ")) << run.out;
  }
  // The work options go with the commands that work on a device.
  EXPECT_EQ(RunDtmframe("--fail 1:21 list").exitCode, 2);
  EXPECT_EQ(RunDtmframe("list --vanish-after 3").exitCode, 2);
}

TEST(DtmframeOptions, WhatTheCommandLineDoesNotUnderstandIsNamed) {
  struct Case {
    const char* arguments;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"lst", 2, "unknown command 'lst'; the commands are register, list"},
      {"project delete x", 2, "unknown command 'delete'; the commands of 'project' are new, show"},
      {"--version", 0, "dtmframe 1.0"},
      {"upload --address abc KRN40DTM.DTMCore.1", 2, "'abc' is not a number"},
      {"upload --address 200 KRN40DTM.DTMCore.1", 2, "200 is not in the range 1 to 125"},
      {"--answer bogus list", 2, "the buttons are buttonOk, buttonCancel, buttonYes, buttonNo"},
      {"upload KRN40DTM.DTMCore.1 --fail 1", 2, "'1' is not SLOT:INDEX"},
      {"request --help", 0, "--vanish-after"},
      {"project show --help", 0, "--timeout"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunDtmframe(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.out;
    EXPECT_TRUE(Has(run.out, c.says)) << c.arguments << "\n" << run.out;
  }
}

TEST(DtmframeProject, NewPlacesDevicesUnderTheCommunicationDtmAtGivenOrCountedAddresses) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  const ProgramRun created =
      RunDtmframe("project new " + file +
                  " KRN40DTM.DTMCore.1@3 QuillonDTM.DTMCore.1 KSM50PDTM.DTMCore.1 KRN40DTM.DTMCore.1@9");
  ASSERT_EQ(created.exitCode, 0) << created.out;
  const ProgramRun shown = RunDtmframe("project show " + file);
  EXPECT_TRUE(Has(shown.out, "DTM1  QuillonDTM.DTMCore.1")) << shown.out;
  for (const char* device :
       {"DTM2  KRN40DTM.DTMCore.1  under channel", "DTM3  KSM50PDTM.DTMCore.1  under channel",
        "DTM4  KRN40DTM.DTMCore.1  under channel"})
    EXPECT_TRUE(Has(shown.out, std::string("  ") + device)) << shown.out;
  // Given 3 and 9; the KSM50-P counted from 3 gets the first free one.
  for (const char* place :
       {"tag 'KRN40', bus address 3", "tag 'KSM50-P', bus address 4", "tag 'KRN40', bus address 9"})
    EXPECT_TRUE(Has(shown.out, place)) << shown.out;
  for (const char* bad :
       {"KRN40DTM.DTMCore.1@7",  // no communication DTM
        "QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1@x", "QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1@126",
        "QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1@4 KSM50PDTM.DTMCore.1@4"})
    EXPECT_EQ(RunDtmframe("project new " + dir.File("bad.xml") + " " + bad).exitCode, 2) << bad;
}

TEST(DtmframeProject, AnUploadIsKeptInTheProjectAndAFailedOneLeavesTheFileAsItWas) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KHX70PPDTM.DTMCore.1").exitCode, 0);
  const std::string fresh = ReadText(file);
  // With a parameter the device answers with an error, the upload fails and nothing is written.
  const ProgramRun failed = RunDtmframe("upload --project " + file + " 2 --fail 1:21 --trace");
  EXPECT_EQ(failed.exitCode, 1) << failed.out;
  EXPECT_TRUE(
      Has(failed.out, "trace: read  address 3 slot 1 index 21:  (refused: read error, DP-V1 error 0xA0)"))
      << failed.out;
  EXPECT_TRUE(Has(failed.out, "project " + file + " unchanged")) << failed.out;
  EXPECT_EQ(ReadText(file), fresh);
  // By tag this time; the uploaded data set is kept.
  const ProgramRun uploaded = RunDtmframe("upload --project " + file + " KHX70-PP");
  EXPECT_EQ(uploaded.exitCode, 0) << uploaded.out;
  EXPECT_TRUE(Has(uploaded.out, "DTM2 (KHX70PPDTM.DTMCore.1) under DTM1 (QuillonDTM.DTMCore.1) channel"))
      << uploaded.out;
  EXPECT_TRUE(Has(uploaded.out, "saved project " + file + " (changed data set of DTM2)")) << uploaded.out;
  EXPECT_TRUE(Has(RunDtmframe("project show " + file).out, "state allDataLoaded")) << ReadText(file);
  // A read changes nothing, so the file is not written.
  const std::string uploadedFile = ReadText(file);
  const ProgramRun read = RunDtmframe("request --project " + file + " DTM2 read 90");
  EXPECT_EQ(read.exitCode, 0) << read.out;
  EXPECT_TRUE(Has(read.out, "state='Online'")) << read.out;
  EXPECT_EQ(ReadText(file), uploadedFile);
}

// An offline save after a download makes the project's data set differ from the device until the
// next download; the offline view marks the value that differs.
TEST(DtmframeProject, AnOfflineSaveAfterADownloadLeavesTheDataSetModifiedUntilTheNextDownload) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  ASSERT_EQ(RunDtmframe("download --project " + file + " 2").exitCode, 0);
  EXPECT_TRUE(Has(RunDtmframe("project show " + file).out, "state allDataLoaded")) << ReadText(file);
  const ProgramRun saved = RunDtmframe("request --project " + file + " 2 write 92 AA");
  EXPECT_EQ(saved.exitCode, 0) << saved.out;
  const ProgramRun shown = RunDtmframe("project show " + file);
  EXPECT_FALSE(Has(shown.out, "state allDataLoaded")) << shown.out;
  EXPECT_TRUE(Has(shown.out, "state validModified")) << shown.out;
  const ProgramRun view = RunDtmframe("request --project " + file + " 2 read 91");
  EXPECT_TRUE(Has(view.out, "tag=\"TargetDI1\" value=\"AA\" enabled=\"1\" modified=\"1\"")) << view.out;
  EXPECT_TRUE(Has(view.out, "tag=\"InvertDI1\" value=\"00\" enabled=\"1\" modified=\"0\"")) << view.out;
  ASSERT_EQ(RunDtmframe("download --project " + file + " 2").exitCode, 0);
  EXPECT_TRUE(Has(RunDtmframe("project show " + file).out, "state allDataLoaded")) << ReadText(file);
}

TEST(DtmframeProject, ADtmTheProjectCannotWorkOnIsAUsageError) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1 KRN40DTM.DTMCore.1")
                .exitCode,
            0);
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"upload --project FILE 7", "the project holds no DTM '7'; it holds DTM1 (tag 'Quillon')"},
      {"upload --project FILE KRN40", "the tag 'KRN40' names several DTMs of the project"},
      {"upload --project FILE 1", "QuillonDTM.DTMCore.1 is a communication DTM"},
      {"upload --project FILE 2 --address 9", "--address does not go with --project"},
  };
  for (const auto& c : cases) {
    std::string arguments = c.arguments;
    arguments.replace(arguments.find("FILE"), 4, file);
    const ProgramRun run = RunDtmframe(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
    EXPECT_TRUE(Has(run.out, c.says)) << run.out;
  }
}

TEST(DtmframeFaults, AVanishedDeviceFailsTheTransferAndTheTraceMarksEachUnansweredAccess) {
  const ProgramRun run = RunDtmframe("download KSM50PDTM.DTMCore.1 --vanish-after 2 --trace");
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(Has(run.out, "(no answer)")) << run.out;
  EXPECT_TRUE(Has(run.out, "download of DTM2 (KSM50PDTM.DTMCore.1) failed")) << run.out;
}

// Each access a transfer could not make is named, with its slot and index, in the log the user chose
// and on the error stream; the transfer fails. The same for a device that stops answering.
TEST(DtmframeFaults, EveryFailedAccessOfATransferIsNamedInTheLogAndOnTheErrorStream) {
  const struct {
    const char* progId;
    const char* parameter;  // a parameter of the device's data set, as --fail takes it
    const char* named;      // as the log names it
  } devices[] = {
      {"KRN40DTM.DTMCore.1", "14:21", "TargetDI1 (14, 21) failed"},
      {"KSM50PDTM.DTMCore.1", "1:21", "TargetAI (1, 21) failed"},
      {"KSM51PDTM.DTMCore.1", "1:21", "TargetAI (1, 21) failed"},
      {"KRG60PDTM.DTMCore.1", "13:25", "SensorTypeTrd1 (13, 25) failed"},
      {"KHX70PPDTM.DTMCore.1", "1:21", "TargetAI1 (1, 21) failed"},
  };
  TempDirectory dir;
  for (const auto& device : devices) {
    for (const char* transfer : {"upload", "download"}) {
      const std::string access = std::string(transfer) == "upload" ? "reading " : "writing ";
      const std::string log = dir.File(std::string(transfer) + "-" + device.parameter + ".txt");
      const SplitRun failed = RunSplit(dir, std::string("--log ") + log + " " + transfer + " " +
                                                device.progId + " --fail " + device.parameter);
      EXPECT_EQ(failed.exitCode, 1) << device.progId << " " << transfer << "\n" << failed.err;
      EXPECT_TRUE(Has(ReadText(log), access + device.named +
                                         " (The device refused the access: DP-V1 error 0x" +
                                         (access == "reading " ? "A0 (read error)" : "A1 (write error)")))
          << ReadText(log);
      EXPECT_TRUE(Has(failed.err, access + device.named)) << failed.err;
      const SplitRun vanished = RunSplit(
          dir, std::string("--log ") + log + " " + transfer + " " + device.progId + " --vanish-after 3");
      EXPECT_EQ(vanished.exitCode, 1) << device.progId << " " << transfer << "\n" << vanished.err;
      EXPECT_TRUE(Has(vanished.err, " of ") && Has(vanished.err, access)) << vanished.err;
    }
  }
}

// A page read the device does not answer still answers the control, with an empty value, but the
// failed read is named and the command fails.
TEST(DtmframeFaults, AFailedPageReadIsNamedAndFailsTheCommand) {
  TempDirectory dir;
  const SplitRun failed = RunSplit(dir, "request KRN40DTM.DTMCore.1 read 1 --fail 1:118");
  EXPECT_EQ(failed.exitCode, 1) << failed.out << failed.err;
  EXPECT_TRUE(Has(failed.out, "<ControlData tag=\"PHYTag\" value=\"\"")) << failed.out;
  EXPECT_TRUE(Has(failed.err, "KRN40: error: ReadIdentification: reading PHYTag (1, 118) failed"))
      << failed.err;
  const SplitRun vanished = RunSplit(dir, "request KRN40DTM.DTMCore.1 read 3 --vanish-after 2");
  EXPECT_EQ(vanished.exitCode, 1) << vanished.out << vanished.err;
  EXPECT_TRUE(Has(vanished.err, "KRN40: error: ")) << vanished.err;
  EXPECT_TRUE(Has(vanished.err, ") failed")) << vanished.err;
}

TEST(DtmframeFaults, TheDemoShowsTheLiveListQueryAndFailsWhereADeviceFails) {
  TempDirectory dir;
  const ProgramRun traced = RunDtmframe("demo --trace --project " + dir.File("traced.xml"));
  EXPECT_EQ(traced.exitCode, 0) << traced.out;
  EXPECT_TRUE(Has(traced.out, "trace: live list: address 3 ident ")) << traced.out;
  const ProgramRun failing = RunDtmframe("--project " + dir.File("failing.xml") + " demo --fail 1:21");
  EXPECT_EQ(failing.exitCode, 1) << failing.out;
  EXPECT_TRUE(Has(failing.out, "demo FAILED at step 7 (upload every device)")) << failing.out;
}

}  // namespace
}  // namespace frame
