// The parts of the dtmframe command line every command shares: the global options (accepted before
// or after the command), the checks of numbers and buttons, and the messages of a command line the
// parser refused.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "frame/host/frame_host.h"

namespace frame {

struct GlobalArguments {
  bool trace = false, verbose = false, quiet = false;
  std::string logFile;
  std::string logLevel = "INFO";  // the short word of a LOG_LEVEL_ name
  int timeoutMs = 30000;
  std::string answer;
  // Work options: request, upload, download and demo only.
  std::string project;
  std::vector<std::string> fails;  // "SLOT:INDEX"
  int vanishAfter = -1;            // -1: the devices never fall silent

  FrameOptions Frame() const;
  bool HasWorkOptions() const;
};

// Adds the global options to `app` (the program or one of its commands) in a group of their own, so
// that each command's help shows them; `work` adds --project, --fail and --vanish-after too.
void AddGlobalOptions(CLI::App& app, GlobalArguments& arguments, bool work);

// Decimal digits of a number from `low` to `high`.
CLI::Validator NumberIn(int low, int high);

// Prints what the parser did not understand (an unknown command by name) and answers the exit code:
// 0 for --help and --version, 2 otherwise.
int ReportParseError(CLI::App& app, const CLI::ParseError& error, std::ostream& out, std::ostream& err);

}  // namespace frame
