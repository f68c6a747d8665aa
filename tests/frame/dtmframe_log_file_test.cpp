// The log file dtmframe gives the DTMs is checked before any work: one that cannot be opened, one that
// holds anything but a log and the files the command keeps are said at once and nothing runs. A full
// log becomes its one older part, never replacing a file that is no log; the default log is in the
// user's own state folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "com/registry.h"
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

const std::string kLogLine = "2026-01-01 10:00:00.000 [INFO] DTM1: earlier entry at a.cpp(1) F\n";

TEST(DtmframeLogFile, WhatIsNoLogAndWhatTheCommandKeepsAreRefusedUnchanged) {
  TempDirectory dir;
  const std::string project = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + project + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
  ASSERT_EQ(RunDtmframe("request --project " + project + " 2 write 1 " + kTag).exitCode, 0);
  const std::string other = dir.File("other.xml");  // a project without devices file yet
  std::filesystem::copy_file(project, other);
  // A project whose devices file is a link to one that other projects may share.
  const std::string linked = dir.File("linked.xml"), shared = dir.File("shared.bus");
  std::filesystem::copy_file(project, linked);
  std::filesystem::copy_file(project + ".bus", shared);
  std::filesystem::create_symlink("shared.bus", linked + ".bus");
  // A link to the project's lock, which is there only while a command holds the project.
  std::filesystem::create_symlink("plant.xml.lock", dir.File("lock-link"));
  std::ofstream(dir.File("big.txt")) << std::string(1400 * 1024, 'x');
  std::ofstream(dir.File("notes.txt")) << "precious\n";
  const std::string registry = com::Registry::DefaultPath();
  ASSERT_EQ(RunDtmframe("list").exitCode, 0);  // the registry exists
  const std::string kept[] = {project,  project + ".bus", other, dir.File("big.txt"), dir.File("notes.txt"),
                              registry, linked,           shared};
  std::vector<std::string> before;
  for (const std::string& file : kept) before.push_back(ReadText(file));

  const struct {
    std::string arguments;
    std::string says;
  } cases[] = {
      {"--log " + project + ".bus request --project " + project + " 2 read 1 --fail 1:118",
       "is the simulated devices file of the command's project"},
      {"--log " + other + ".bus request --project " + other + " 2 read 1",
       "is the simulated devices file of the command's project"},
      {"--log " + project + ".lock request --project " + project + " 2 read 90",
       "is the lock file of the command's project"},
      {"--log " + dir.File("lock-link") + " request --project " + project + " 2 read 90",
       "is the lock file of the command's project"},
      {"--log " + project + ".bus.lock request --project " + project + " 2 write 1 " + kTag,
       "is the lock file of the simulated devices file of the command's project"},
      {"--log " + shared + ".lock upload --project " + linked + " 2",
       "is the lock file of the simulated devices file of the command's project"},
      {"--log " + registry + " list", "is the class registry"},
      {"--log " + project + ".bus list", "holds something other than a log"},
      {"--log " + dir.File("big.txt") + " list", "holds something other than a log"},
      {"--log " + dir.File("notes.txt") + " upload --trace KRN40DTM.DTMCore.1",
       "holds something other than a log"},
  };
  for (const auto& c : cases) {
    const SeparateStreams run = RunDtmframeApart(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, c.says) && Contains(run.err, "--log FILE chooses another")) << run.err;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
  for (std::size_t k = 0; k < std::size(kept); ++k) EXPECT_EQ(ReadText(kept[k]), before[k]) << kept[k];
  EXPECT_FALSE(std::filesystem::exists(other + ".bus"));
  for (const std::string& lock : {project + ".lock", project + ".bus.lock", shared + ".lock"})
    EXPECT_FALSE(std::filesystem::exists(lock)) << lock;
}

TEST(DtmframeLogFile, AFullLogReplacesOnlyAnEarlierPartOfTheLog) {
  const struct {
    std::string older;  // what FILE.1 holds before
    bool replaced;
  } cases[] = {{"precious\n", false}, {kLogLine, true}, {"", true}};
  for (const auto& c : cases) {
    TempDirectory dir;
    const std::string log = dir.File("dtm.log");
    {
      std::ofstream full(log);
      while (full.tellp() < 1100 * 1024) full << kLogLine;
    }
    std::ofstream(log + ".1") << c.older;
    const std::string full = ReadText(log);
    const SeparateStreams run = RunDtmframeApart("--log-level TRACE --log " + log + " list");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string now = ReadText(log), older = ReadText(log + ".1");
    if (c.replaced) {
      EXPECT_TRUE(older == full) << c.older;
      EXPECT_TRUE(Contains(now, "[TRACE]") && now.size() < full.size()) << c.older;
    } else {
      EXPECT_EQ(older, c.older);
      // The log grows on: a log too long beats a file lost.
      EXPECT_TRUE(now.rfind(full, 0) == 0 && now.size() > full.size());
    }
  }
}

TEST(DtmframeLogFile, TheDefaultLogIsInTheUsersOwnStateFolder) {
  TempDirectory dir;
  const struct {
    std::string environment;
    std::string log;
  } cases[] = {
      {"XDG_STATE_HOME='" + dir.File("state") + "'", dir.File("state/dtmframe/log.txt")},
      {"-u XDG_STATE_HOME HOME='" + dir.File("home") + "'", dir.File("home/.local/state/dtmframe/log.txt")},
  };
  for (const auto& c : cases) {
    const std::string prefix = "env -u KRN_LOG_FILE " + c.environment;
    const SeparateStreams run = RunDtmframeApart("--log-level TRACE list", prefix);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(ReadText(c.log), "[TRACE]")) << c.log;
    struct stat folder {};
    ASSERT_EQ(stat(std::filesystem::path(c.log).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(Contains(RunDtmframeApart("--help", prefix).out, c.log));
  }
  // A user who does not own the build runs a command without --log.
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no other user to run as";
  chmod(dir.Path().c_str(), 0777);
  const SeparateStreams other = RunDtmframeApart(
      "list",
      "setpriv --reuid=65534 --regid=65534 --clear-groups env -u KRN_LOG_FILE -u XDG_STATE_HOME HOME='" +
          dir.File("other") + "'");
  EXPECT_EQ(other.exitCode, 0) << other.err;
  EXPECT_TRUE(std::filesystem::exists(dir.File("other/.local/state/dtmframe/log.txt")));
}

}  // namespace
}  // namespace frame
