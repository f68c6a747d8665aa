/*
 * Defines the options shared by the dtmframe commands, checks their text while the parser runs,
 * and turns the parsed values into FrameOptions. The program and its commands bind their options
 * to a GlobalArguments object, so an option has the same effect before or after the command. When
 * the parser refuses a line, ReportParseError prints the reason and reduces the outcome to exit
 * code 0 or 2.
 */
#include "frame/app/command_line.h"

#include <algorithm>

#include "dtmbase/logger.h"
#include "frame/host/dtm_log.h"

namespace frame {
namespace {

constexpr const char* kGroup = "Global options (before or after the command)";
// The buttons of an FDT user message.
constexpr const char* kButtons[] = {"buttonOk",    "buttonCancel", "buttonYes",   "buttonNo",
                                    "buttonAbort", "buttonRetry",  "buttonIgnore"};

bool Digits(const std::string& text) {
  // Nine digits is at most 999999999, which fits an int, so the callers can use std::stoi without
  // an overflow exception. Signs, spaces and empty text fail.
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// "SLOT:INDEX", each 0 to 255.
std::optional<std::pair<std::uint8_t, std::uint8_t>> SlotIndex(const std::string& text) {
  // The text is split at the first colon, so "1:21" gives slot 1 and index 21, while "1:2:3"
  // leaves "2:3" as the index and is refused.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string slot = text.substr(0, colon), index = text.substr(colon + 1);
  // The digit checks must come first, because std::stoi throws on text that does not start with a
  // number.
  if (!Digits(slot) || !Digits(index) || std::stoi(slot) > 255 || std::stoi(index) > 255) return std::nullopt;
  return std::make_pair(static_cast<std::uint8_t>(std::stoi(slot)),
                        static_cast<std::uint8_t>(std::stoi(index)));
}

// A CLI11 validator accepts a value by returning an empty string, and any other text is the error
// shown. The names are compared exactly, including case, and the list for the message is collected
// along the way.
const CLI::Validator kButton(
    [](std::string& value) {
      std::string accepted;
      for (const char* button : kButtons) {
        if (value == button) return std::string();
        accepted += (accepted.empty() ? "" : ", ") + std::string(button);
      }
      return "'" + value + "' is not a button; the buttons are " + accepted;
    },
    "BUTTON");

const CLI::Validator kSlotIndex(
    [](std::string& value) {
      return SlotIndex(value) ? std::string()
                              : "'" + value + "' is not SLOT:INDEX (two numbers from 0 to 255, e.g. 1:21)";
    },
    "SLOT:INDEX");

// The command the parser ended in: the program, or the deepest command it recognised.
CLI::App* Deepest(CLI::App* app) {
  // Without a filter, get_subcommands gives only the commands found on the line. Each round goes
  // one level down, so the loop ends at a command with no parsed command below it.
  for (;;) {
    const auto parsed = app->get_subcommands();
    if (parsed.empty()) return app;
    app = parsed.front();
  }
}

}  // namespace

FrameOptions GlobalArguments::Frame() const {
  FrameOptions options;
  options.timeout = std::chrono::milliseconds(timeoutMs);
  options.trace = trace;
  // Text that is not SLOT:INDEX is dropped without a message here, since --fail has already been
  // checked by kSlotIndex during parsing.
  for (const std::string& fail : fails)
    if (const auto parameter = SlotIndex(fail)) options.failingParameters.push_back(*parameter);
  // Zero is a real limit and is passed on. Only a negative value leaves the option unset.
  if (vanishAfter >= 0) options.vanishAfter = static_cast<std::size_t>(vanishAfter);
  return options;
}

bool GlobalArguments::HasWorkOptions() const {
  return !project.empty() || !fails.empty() || vanishAfter >= 0;
}

CLI::Validator NumberIn(int low, int high) {
  // The bounds are captured by value because the validator outlives this call. Both ends are
  // allowed: NumberIn(1, 600000) takes 1 and 600000 but refuses 0 and "-1", the latter because a
  // sign is not a digit.
  return CLI::Validator(
      [low, high](std::string& value) {
        if (!Digits(value)) return "'" + value + "' is not a number";
        const int number = std::stoi(value);
        return number >= low && number <= high
                   ? std::string()
                   : value + " is not in the range " + std::to_string(low) + " to " + std::to_string(high);
      },
      "NUMBER " + std::to_string(low) + "-" + std::to_string(high));
}

// CLI11 leaves a bound variable alone when its option is absent, so a value given before the
// command is not reset by the command's own copy of the option.
void AddGlobalOptions(CLI::App& app, GlobalArguments& a, bool work) {
  app.add_flag("--trace", a.trace, "Print every DP-V1 access and live-list query the simulated bus sees")
      ->group(kGroup);
  app.add_flag("--verbose", a.verbose, "Also print function changes and parameter changes")->group(kGroup);
  app.add_option("--timeout", a.timeoutMs,
                 "Longest wait in ms for an answer a DTM gives later (default 30000). It bounds a whole "
                 "upload or download, not one access: a transfer on a PA segment (--segment pa) needs "
                 "more than its bus time")
      ->check(NumberIn(1, 600000))
      ->group(kGroup);
  app.add_option("--answer", a.answer,
                 "Button every user dialog is answered with (default: its default button): buttonOk, "
                 "buttonCancel, buttonYes, buttonNo, buttonAbort, buttonRetry or buttonIgnore")
      ->check(kButton)
      ->group(kGroup);
  app.add_flag("--quiet", a.quiet, "No progress bars and no notes such as 'asks to save' (on standard error)")
      ->group(kGroup);
  app.add_option("--log", a.logFile,
                 "File the DTMs log into: new, empty or a log of theirs (default: " + CommandLogFile() +
                     ", kept under " + std::to_string(CLogger::kDefaultSizeLimit / 1024 / 1024) +
                     " MiB with one older file '.1')")
      ->type_name("FILE")
      ->group(kGroup);
  app.add_option("--log-level", a.logLevel,
                 "The most detailed entries the DTMs write to the log: ERROR, WARNING, INFO (default: what "
                 "a user can act on), TRACE (also what every ordinary release does) or LIBRARY_TRACE")
      ->check(CLI::IsMember({"ERROR", "WARNING", "INFO", "TRACE", "LIBRARY_TRACE"}))
      ->type_name("LEVEL")
      ->group(kGroup);
  // Commands without work options stop here, so the parser does not know --project, --fail or
  // --vanish-after as options of theirs.
  if (!work) return;
  app.add_option("--project", a.project,
                 "request, upload, download: the project file whose DTM they work on (saved when a data set "
                 "changed; its simulated devices keep their values between commands in FILE.bus beside it; "
                 "without --project each command starts with new devices); demo: the project file to write "
                 "(default: one in the temporary folder). One command at a time works on a project; another "
                 "waits for it up to --timeout")
      ->group(kGroup);
  app.add_option("--fail", a.fails,
                 "The simulated devices answer this parameter with a DP-V1 error (repeatable), e.g. 1:21")
      ->check(kSlotIndex)
      ->group(kGroup);
  app.add_option("--vanish-after", a.vanishAfter,
                 "The simulated devices answer this many reads and writes, then nothing more")
      ->check(NumberIn(0, 1000000))
      ->group(kGroup);
}

int ReportParseError(CLI::App& app, const CLI::ParseError& error, std::ostream& out, std::ostream& err) {
  // CLI11 also reports --help and --version as a ParseError, with the success code. Its exit call
  // prints the requested text.
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
    app.exit(error, out, err);
    return 0;
  }
  CLI::App* deepest = Deepest(&app);
  // The true argument also collects the words left over in the parsed commands, not just those of
  // the program.
  const std::vector<std::string> rest = app.remaining(true);
  // This case needs a command that requires a further command and a leftover word to name. If
  // nothing was typed after it, CLI11's own message is used instead.
  if (deepest->get_require_subcommand_min() > 0 && deepest->get_subcommands().empty() && !rest.empty()) {
    std::string commands;
    // Passing an empty filter returns the declared commands, unlike the call without arguments,
    // which returns the parsed ones.
    for (const CLI::App* command : deepest->get_subcommands({}))
      commands += (commands.empty() ? "" : ", ") + command->get_name();
    err << "dtmframe: unknown command '" << rest.front()
        << "'; the commands " + (deepest == &app ? std::string() : "of '" + deepest->get_name() + "' ")
        << "are " << commands << "\nRun with --help for more information.\n";
    return 2;
  }
  // CLI11 has a different exit code for each kind of error. Its result is ignored, so that callers
  // see 2 for them all.
  app.exit(error, out, err);
  return 2;
}

}  // namespace frame
