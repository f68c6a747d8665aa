// The log file dtmframe gives the DTMs is checked before any work: one that cannot be opened, and one
// that holds a project, are said at once and nothing runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "dtmframe_streams.h"

namespace frame {
namespace {

TEST(DtmframeLogFile, AnUnusableLogIsSaidBeforeAnyWork) {
  TempDirectory dir;
  const std::string project = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + project + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  const std::string stored = ReadText(project);
  std::filesystem::create_directory(dir.File("folder"));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  const struct {
    std::string arguments;
    std::string says;
  } cases[] = {
      {"--log " + dir.File("missing/dtm.log") + " upload --trace KRN40DTM.DTMCore.1",
       "cannot open the log file '" + dir.File("missing/dtm.log") + "': No such file or directory"},
      {"upload --trace KRN40DTM.DTMCore.1 --log " + dir.File("folder"), "is a directory"},
      // A FIFO nobody reads would hold every DTM's first entry.
      {"upload --trace KRN40DTM.DTMCore.1 --log " + dir.File("fifo"), "cannot open the log file"},
      // A project is recognised by what it holds, whatever its name.
      {"--log " + project + " upload --trace KRN40DTM.DTMCore.1", "holds a project"},
      {"--log " + project + " request --trace --project " + project + " 2 read 90",
       "is the command's project file"},
      {"project new " + dir.File("new.xml") + " QuillonDTM.DTMCore.1 --log " + dir.File("new.xml"),
       "is the command's project file"},
  };
  for (const auto& c : cases) {
    const SeparateStreams run = RunDtmframeApart(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, "dtmframe: ")) << run.err;
    EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
    EXPECT_TRUE(Contains(run.err, "--log FILE chooses another")) << run.err;
    EXPECT_EQ(run.out, "") << c.arguments;  // no trace, no result: nothing ran
  }
  EXPECT_EQ(ReadText(project), stored);
  EXPECT_FALSE(std::filesystem::exists(dir.File("new.xml")));
  // The default log too, when the environment names one that cannot be opened.
  const SeparateStreams chosen =
      RunDtmframeApart("list", "KRN_LOG_FILE='" + dir.File("missing/env.log") + "'");
  EXPECT_EQ(chosen.exitCode, 2) << chosen.err;
  EXPECT_TRUE(Contains(chosen.err, "cannot open the log file '" + dir.File("missing/env.log") + "'"))
      << chosen.err;
}

}  // namespace
}  // namespace frame
