// dtmframe says in words what went wrong, and keeps the user's project files safe: no silent
// overwrite, saves through symbolic links, an unwritable place found before the work, no project
// left behind by the demo, and no two devices at one address of a channel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "dtmframe_streams.h"
#include "frame/host/project_file.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

struct MessageCase {
  std::string name;
  std::string arguments;
  std::string shellPrefix;
  std::string said;     // what the message says
  std::string notSaid;  // the code or wrong words it must not give instead
};

TEST(DtmframeMessages, AFailureIsSaidInWordsWhereAReasonExists) {
  TempDirectory dir;
  const std::string changed = dir.File("changed.xml");
  ASSERT_EQ(RunDtmframe("project new " + changed + " KRN40DTM.DTMCore.1").exitCode, 0);
  // The ProgID changed by hand: the KSM50 DTM is handed a KRN40 data set.
  const std::string text = ReadText(changed);
  std::ofstream(changed) << std::regex_replace(text, std::regex("KRN40DTM\\.DTMCore\\.1"),
                                               "KSM50PDTM.DTMCore.1");
  const std::string registry = dir.File("missing/r.xml");
  const MessageCase cases[] = {
      {"a changed ProgID", "project show " + changed, "",
       "DTM1 (KSM50PDTM.DTMCore.1): the DTM refused its stored data set: Device type not supported",
       "0x8000"},
      {"an unwritable registry", "list", "KRN_REGISTRY='" + registry + "'",
       "cannot write the class registry '" + registry + "'", "DllRegisterServer"},
      {"a directory", "project show " + dir.Path(), "", "project file '" + dir.Path() + "' is a directory",
       "malformed"},
  };
  for (const MessageCase& c : cases) {
    const ProgramRun run = RunDtmframe(c.arguments, c.shellPrefix);
    EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.out;
    EXPECT_TRUE(Contains(run.out, c.said)) << c.name << "\n" << run.out;
    EXPECT_FALSE(Contains(run.out, c.notSaid)) << c.name << "\n" << run.out;
    // Said once, not once per module.
    EXPECT_EQ(run.out.find(c.said), run.out.rfind(c.said)) << c.name << "\n" << run.out;
  }
}

TEST(DtmframeProjectSafety, ANewProjectReplacesAnExistingFileOnlyWithForce) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " KRN40DTM.DTMCore.1").exitCode, 0);
  const std::string before = ReadText(file);
  const ProgramRun refused = RunDtmframe("project new " + file + " KSM50PDTM.DTMCore.1");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Contains(refused.out, "project file '" + file + "' exists; --force replaces it"))
      << refused.out;
  EXPECT_FALSE(Contains(refused.out, "created")) << refused.out;
  EXPECT_EQ(ReadText(file), before);
  const ProgramRun forced = RunDtmframe("project new --force " + file + " KSM50PDTM.DTMCore.1");
  EXPECT_EQ(forced.exitCode, 0) << forced.out;
  EXPECT_EQ(ReadProjectFile(file).entries.at(0).progId, u"KSM50PDTM.DTMCore.1");
}

TEST(DtmframeProjectSafety, SavingThroughASymbolicLinkWritesTheFileItPointsTo) {
  TempDirectory dir;
  fs::create_directory(dir.File("real"));
  fs::create_symlink("real/a.xml", dir.File("link.xml"));
  const ProgramRun run = RunDtmframe("project new " + dir.File("link.xml") + " KSM50PDTM.DTMCore.1");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(fs::is_symlink(dir.File("link.xml")));
  EXPECT_EQ(ReadProjectFile(dir.File("real/a.xml")).entries.at(0).progId, u"KSM50PDTM.DTMCore.1");
  const ProgramRun again =
      RunDtmframe("project new --force " + dir.File("link.xml") + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1");
  ASSERT_EQ(again.exitCode, 0) << again.out;
  EXPECT_TRUE(fs::is_symlink(dir.File("link.xml")));
  EXPECT_EQ(ReadProjectFile(dir.File("real/a.xml")).entries.size(), 2u);
}

TEST(DtmframeProjectSafety, TheDemoChecksItsProjectPlaceFirstAndRemovesItsOwnProject) {
  TempDirectory dir;
  const ProgramRun bad = RunDtmframe("demo --project " + dir.File("missing/p.xml"));
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(Contains(bad.out, "cannot write project file '" + dir.File("missing/p.xml") + "'")) << bad.out;
  EXPECT_FALSE(Contains(bad.out, "== step")) << bad.out;
  // Without --project the demo's project lives in the temporary folder only while it runs.
  const ProgramRun own = RunDtmframe("demo", "TMPDIR='" + dir.Path() + "'");
  EXPECT_EQ(own.exitCode, 0) << own.out;
  EXPECT_TRUE(Contains(own.out, "saved 7 DTMs to " + dir.Path())) << own.out;
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(DtmframeProjectSafety, TwoDevicesAtOneAddressOfAChannelAreRefusedOnLoad) {
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  Project project;
  project.entries.push_back({u"DTM1", u"QuillonDTM.DTMCore.1", u"Quillon", {}, {}, 0, {}});
  for (const char16_t* tag : {u"DTM2", u"DTM3"})
    project.entries.push_back({tag, u"KRN40DTM.DTMCore.1", u"KRN40", u"DTM1", u"Profibus Channel", 7, {}});
  WriteProjectFile(file, project);
  const ProgramRun run = RunDtmframe("project show " + file);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Contains(run.out,
                       "('DTM3') has bus address 7, which 'DTM2' has already under the same channel "
                       "'Profibus Channel' of 'DTM1'"))
      << run.out;
}

}  // namespace
}  // namespace frame
