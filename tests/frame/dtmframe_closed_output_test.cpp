// Output nobody takes (a pipe its reader closed, a full disk) is dropped: the work ends, saves what it
// should and gives its own exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "dtmframe_streams.h"

namespace frame {
namespace {

// Runs dtmframe with both streams into a pipe whose reader is gone before it starts (what `| head -c1`
// leaves once head has its byte); answers its exit code, or -1 when a signal ended it.
int RunIntoClosedPipe(const std::string& arguments) {
  int ends[2];
  if (pipe(ends) != 0) return -2;
  close(ends[0]);
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    const std::string command = "exec '" DTMFRAME_PROGRAM "' " + arguments;
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs dtmframe with both streams on a full disk; answers its exit code.
int RunIntoFullDisk(const std::string& arguments) {
  const ProgramRun run =
      RunShell("'" DTMFRAME_PROGRAM "' " + arguments + " >/dev/full 2>/dev/full; echo \"exit $?\"");
  return run.out.rfind("exit ", 0) == 0 ? std::stoi(run.out.substr(5)) : -2;
}

TEST(DtmframeClosedOutput, TheWorkEndsAndIsSavedWhateverBecomesOfItsOutput) {
  const struct {
    const char* name;
    int (*run)(const std::string&);
  } outputs[] = {{"closed pipe", RunIntoClosedPipe}, {"full disk", RunIntoFullDisk}};
  for (const auto& output : outputs) {
    TempDirectory dir;
    const std::string file = dir.File("plant.xml");
    ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1").exitCode, 0);
    EXPECT_EQ(output.run("request --project " + file + " 2 write 92 AB"), 0) << output.name;
    EXPECT_TRUE(Contains(RunDtmframe("request --project " + file + " 2 read 91").out,
                         "<ControlData tag=\"TargetDI1\" value=\"AB\""))
        << output.name;
    EXPECT_EQ(output.run("upload --project " + file + " 2"), 0) << output.name;
    EXPECT_TRUE(Contains(RunDtmframe("project show " + file).out, "state allDataLoaded, persistent"))
        << output.name;
    // A failure keeps its own exit code.
    EXPECT_EQ(output.run("request --project " + file + " 2 read 1 --fail 1:118"), 1) << output.name;
  }
}

// Standard descriptors the caller closed are no place for the log: it gets log lines alone, and the next
// command takes it.
TEST(DtmframeClosedOutput, ClosedStandardDescriptorsLeaveTheLogToTheDtms) {
  TempDirectory dir;
  const std::string file = dir.File("c.xml"), log = dir.File("log.txt");
  ASSERT_EQ(
      RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KRN40DTM.DTMCore.1 --log " + log).exitCode,
      0);
  std::filesystem::remove(log);
  for (const char* closed : {">&- 2>&-", "<&- >&- 2>&-", "2>&-"}) {
    SCOPED_TRACE(closed);
    const ProgramRun run = RunShell("'" DTMFRAME_PROGRAM "' --project " + file + " --log " + log +
                                    " request 2 write 92 None 44 " + closed + "; echo \"exit $?\"");
    EXPECT_TRUE(Contains(run.out, "exit 0")) << run.out;
    std::istringstream lines(ReadText(log));
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.size() > 24 && line[4] == '-' && line[10] == ' ' && line[23] == ' ') << line;
    const ProgramRun next = RunDtmframe("--project " + file + " --log " + log + " request 2 read 91");
    EXPECT_EQ(next.exitCode, 0) << next.out;
  }
}

}  // namespace
}  // namespace frame
