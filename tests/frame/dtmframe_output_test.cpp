// What dtmframe prints where: the trace as the bus sees each access, progress bars that run forward
// and end, progress and notes on the error stream (none with --quiet), and the DTMs' log.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "dtmframe_streams.h"
#include "frame/host/console.h"

namespace frame {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The percent of a bar line "[###...]  40 % DTM2 ..."; -1 for any other line.
int PercentOf(const std::string& line) {
  const std::size_t close = line.find("] ");
  const std::size_t percent = line.find(" %");
  if (line.rfind('[', 0) != 0 || close == std::string::npos || percent == std::string::npos) return -1;
  return std::stoi(line.substr(close + 2, percent - close - 2));
}

TEST(DtmframeOutput, EveryTransferTracesEachAccessBeforeItEndsAndItsBarRunsForward) {
  for (const char* progId : {"KRN40DTM.DTMCore.1", "KSM50PDTM.DTMCore.1", "KSM51PDTM.DTMCore.1",
                             "KRG60PDTM.DTMCore.1", "KHX70PPDTM.DTMCore.1"}) {
    for (const std::string command : {"upload", "download"}) {
      const std::string what = command + " " + progId;
      // Both streams in one pipe, in the order they were written.
      const ProgramRun run = RunDtmframe("--trace " + what);
      ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.out;
      const std::vector<std::string> lines = Lines(run.out);
      std::size_t traces = 0, lastTrace = 0, end = lines.size(), bar100 = lines.size();
      std::vector<int> percents;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].rfind("trace: ", 0) == 0) ++traces, lastTrace = k;
        if (Contains(lines[k], " finished: ") && end == lines.size()) end = k;
        const int percent = Contains(lines[k], "Shutdown") ? -1 : PercentOf(lines[k]);
        if (percent < 0) continue;
        percents.push_back(percent);
        if (percent == 100 && bar100 == lines.size()) bar100 = k;
      }
      ASSERT_GT(traces, 0u) << what;
      EXPECT_LT(lastTrace, end) << what << "\n" << run.out;
      if (bar100 < lines.size()) {
        EXPECT_LT(lastTrace, bar100) << what << "\n" << run.out;
      }
      for (std::size_t k = 1; k < percents.size(); ++k)
        EXPECT_GE(percents[k], percents[k - 1]) << what << "\n" << run.out;
    }
  }
}

TEST(DtmframeOutput, ProgressAndNotesGoToTheErrorStreamEveryBarEndsAndQuietDropsThem) {
  // A DTM of a project: its save requests are noted as they come.
  TempDirectory dir;
  const std::string file = dir.File("plant.xml");
  ASSERT_EQ(RunDtmframe("project new " + file + " QuillonDTM.DTMCore.1 KSM50PDTM.DTMCore.1").exitCode, 0);
  const SeparateStreams run = RunDtmframeApart("upload --project " + file + " 2");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "upload of DTM2 (KSM50PDTM.DTMCore.1) succeeded")) << run.out;
  EXPECT_FALSE(Contains(run.out, " %")) << run.out;
  EXPECT_FALSE(Contains(run.out, "asks to save")) << run.out;
  EXPECT_TRUE(Contains(run.err, "100 % DTM2 KSM50-P\n")) << run.err;
  EXPECT_EQ(Count(run.err, "DTM2 KSM50-P: asks to save its data set"), 1u) << run.err;
  // Each release's bar that began is drawn at its end.
  std::size_t shutdowns = 0;
  for (const std::string& line : Lines(run.err)) {
    if (!Contains(line, "Shutdown") || PercentOf(line) != 0) continue;
    ++shutdowns;
    const std::string label = line.substr(line.find(" % ") + 3);
    EXPECT_TRUE(Contains(run.err, "100 % " + label + "\n")) << label << "\n" << run.err;
  }
  EXPECT_EQ(shutdowns, 2u) << run.err;  // the device DTM's, then QuillonDTM's

  const SeparateStreams quiet = RunDtmframeApart("--quiet upload KSM50PDTM.DTMCore.1");
  ASSERT_EQ(quiet.exitCode, 0) << quiet.out << quiet.err;
  EXPECT_TRUE(Contains(quiet.out, "succeeded")) << quiet.out;
  EXPECT_EQ(quiet.err, "");
}

TEST(ConsoleOutput, BarsGoToTheErrorStreamAndAHiddenBarIsDrawnAtItsLastReport) {
  std::ostringstream out, err;
  Console console(out, err, false);
  console.Progress("DTM1", "Shutdown", 0, true);
  console.Line("reply");
  console.Progress("DTM1", "Shutdown", 100, false);
  console.Progress("DTM2", "Never shown", 100, false);  // nothing began: nothing to end
  EXPECT_EQ(out.str(), "reply\n");
  EXPECT_EQ(err.str(),
            "[....................]   0 % DTM1 Shutdown\n"
            "[####################] 100 % DTM1 Shutdown\n");

  std::ostringstream tty;
  Console terminal(tty, tty, true);
  terminal.Progress("DTM1", "", 0, true);
  terminal.Progress("DTM1", "", 100, false);
  EXPECT_EQ(tty.str(),
            "\r[....................]   0 % DTM1\033[K\r[####################] 100 % DTM1\033[K\n");
}

TEST(DtmframeOutput, TheLogGoesToTheChosenFileAndAnOrdinaryReleaseOnlyToTheTraceLevel) {
  TempDirectory dir;
  // At the default level the log keeps what a user can act on: an ordinary release leaves nothing.
  const std::string log = dir.File("dtm.log");
  const ProgramRun run = RunDtmframe("--log " + log + " upload KRN40DTM.DTMCore.1");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_FALSE(Contains(ReadText(log), "zombie")) << ReadText(log);
  const ProgramRun failed = RunDtmframe("--log " + log + " request KRN40DTM.DTMCore.1 write 1 hello");
  EXPECT_EQ(failed.exitCode, 1) << failed.out;
  EXPECT_TRUE(Contains(ReadText(log), "[ERROR] KRN40: WriteTag: nothing written (Attribute1 for (1, 118)"))
      << ReadText(log);
  // The trace level has it too.
  const std::string traced = dir.File("traced.log");
  ASSERT_EQ(RunDtmframe("--log " + traced + " --log-level TRACE upload KRN40DTM.DTMCore.1").exitCode, 0);
  const std::string text = ReadText(traced);
  EXPECT_TRUE(Contains(text, "DTM is in zombie state")) << text;
  for (const std::string& line : Lines(text))
    EXPECT_FALSE(Contains(line, "zombie") && !Contains(line, "[TRACE]")) << line;
  // The help names where the log is by default.
  const ProgramRun help = RunDtmframe("--help");
  EXPECT_TRUE(Contains(help.out, "--log")) << help.out;
  EXPECT_TRUE(Contains(help.out, "log.txt")) << help.out;
}

}  // namespace
}  // namespace frame
