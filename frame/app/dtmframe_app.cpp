/*
 * Turns a command line into one call of a Run function and its exit code. The parser writes into a
 * single Arguments object, which the checks and the dispatch after it read. The checks run from
 * the cheapest to the log file, and each ends the run with the usage exit code before any command
 * has started. Up to there messages go straight to the error stream; afterwards a Console and the
 * options travel to the command in a CommandContext. The log settings are made before the
 * dispatch, so that they hold for the DTMs a command creates.
 */
#include "frame/app/dtmframe_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "com/text.h"
#include "dtmbase/logger.h"
#include "frame/app/command_line.h"
#include "frame/app/commands.h"
#include "frame/app/demo/demo.h"
#include "frame/host/dtm_log.h"
#include "frame/host/registration.h"

namespace frame {
namespace {

// A command code: decimal digits, as a control sends it.
const CLI::Validator kDecimalCode(
    [](std::string& value) {
      // Nine digits at most keep the value within a 32-bit long, into which the request command
      // later parses it: 999999999 fits, while ten digits might not. A sign, a blank or a
      // hexadecimal prefix is refused as well.
      const bool digits =
          !value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos;
      // To CLI11 an empty string means the value is accepted, and any other string is the error
      // text: "90" gives the empty one, "9x" the message.
      return digits ? std::string() : "the code must be a decimal number, not '" + value + "'";
    },
    "CODE");

// The options are bound to these fields by reference, so the object must outlive the parse.
// Several commands share a field, which works because one run takes just one command; a field
// whose option was not given keeps the default set here.
struct Arguments {
  GlobalArguments global;
  int busAddress = 5;
  // For upload, download and request, progId may also hold a DTM's number or tag in a project; the
  // command tells them apart by whether a project path was given.
  std::string progId, path, mode, code;
  std::vector<std::string> progIds, attributes;
  std::string segment;
  bool force = false;
};

}  // namespace

int RunDtmFrame(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool interactive) {
  CLI::App app{
      "dtmframe: a frame for the Korlen PROFIBUS DTMs. It registers the DTM modules, creates DTMs as an "
      "FDT frame does, keeps them in a project file and runs them against a simulated PROFIBUS.",
      "dtmframe"};
  // Exactly one command per run: none, or two, is a parse error. The shared fields of Arguments
  // and the dispatch at the end rely on this.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("dtmframe ") + KRN_FRAME_VERSION);
  Arguments a;
  AddGlobalOptions(app, a.global, true);

  auto* reg =
      app.add_subcommand("register", "Register every module of the module folder into the class registry");
  auto* list = app.add_subcommand("list", "List the registered DTMs and the device types each declares");
  auto* info = app.add_subcommand(
      "info", "Print the information, functions and parameter documents of a new instance of a DTM");
  info->add_option("progid", a.progId, "ProgID of the DTM, e.g. KRN40DTM.DTMCore.1")->required();
  auto* pages = app.add_subcommand(
      "pages",
      "List every read and write code a device DTM answers: each page's name, what each attribute of a "
      "request holds and the parameter (slot, index, length) a written value reaches, and the reply codes");
  pages->add_option("progid", a.progId, "ProgID of the device DTM, e.g. KRN40DTM.DTMCore.1")->required();
  auto* demo = app.add_subcommand(
      "demo",
      "The whole road on a simulated bus: scan it through QuillonDTM, assign a device DTM to each slave by "
      "its ident number, upload, read and write KRN40 pages, download, save the project, reload it in a "
      "new frame and compare the data sets");
  auto* project = app.add_subcommand("project", "Create or show a project file");
  // "project" alone is a parse error too, so the dispatch tests only its two subcommands and never
  // "project" itself.
  project->require_subcommand(1);
  auto* projectNew = project->add_subcommand(
      "new",
      "A project of new instances of the given DTMs. Device DTMs go under the channel of the first "
      "communication DTM given, at the bus address written after the ProgID (KRN40DTM.DTMCore.1@7) or "
      "else at the next free one from 3");
  projectNew->add_option("file", a.path, "Project file to write")->required();
  projectNew
      ->add_option("progids", a.progIds, "ProgIDs of the DTMs, in project order, each with @ADDRESS or not")
      ->required();
  auto* projectShow = project->add_subcommand("show", "Topology, tag, state and stored size of each DTM");
  for (CLI::App* writer : {projectNew, demo})
    writer->add_flag("--force", a.force,
                     "Replace a project file that exists. The new project's simulated devices start new: the "
                     "devices file of the one it replaces (FILE.bus) is set apart, a symbolic link removed "
                     "(not the file it points to), a file with other names left to them, any other file kept "
                     "as FILE.bus.replaced (-2, -3 ...) for the projects whose devices files lead to it");
  projectShow->add_option("file", a.path, "Project file to read")->required();
  const char* target =
      "ProgID of the DTM; with --project the DTM's number as 'project show' prints it (2 or DTM2) or its tag";
  auto* upload = app.add_subcommand(
      "upload",
      "Upload the whole data set of a device DTM (a new instance, or one of --project) from its "
      "simulated device");
  upload->add_option("dtm", a.progId, target)->required();
  auto* download = app.add_subcommand(
      "download",
      "Download the whole data set of a device DTM (a new instance, or one of --project) to its "
      "simulated device");
  download->add_option("dtm", a.progId, target)->required();
  for (CLI::App* transfer : {upload, download})
    transfer
        ->add_option("--segment", a.segment,
                     "pa: the bus takes as long as a 31.25 kbit/s PA segment; the bus time is printed beside "
                     "the total time")
        ->check(CLI::IsMember({"pa"}));
  auto* request = app.add_subcommand(
      "request",
      "Send a user-interface request to a device DTM (a new instance, or one of --project) on the "
      "simulated bus, as its control does. 'dtmframe pages <ProgID>' lists the codes, the attributes and "
      "the value lengths");
  request->add_option("dtm", a.progId, target)->required();
  // The check leaves only two values, so the dispatch may take whatever is not "write" as a read.
  request->add_option("mode", a.mode, "read or write")->required()->check(CLI::IsMember({"read", "write"}));
  request
      ->add_option(
          "code", a.code,
          "Decimal command code (read 90: online state, 91: offline data set, write 92: store it; the "
          "others: 'dtmframe pages <ProgID>')")
      ->required()
      ->check(kDecimalCode);
  request->add_option("attributes", a.attributes,
                      "Values of Attribute1, Attribute2, ... of the request (the rest are None)");
  // Kept so that it can be asked after the parse whether --address was typed; the value alone
  // cannot tell, since 5 is also the default.
  std::vector<CLI::Option*> addresses;
  for (CLI::App* online : {upload, download, request})
    addresses.push_back(
        online
            ->add_option("--address", a.busAddress,
                         "Bus address of a new instance under the communication DTM (default 5)")
            ->check(NumberIn(1, 125)));
  // The global options are added to each command as well as to the program, so they are understood
  // before and after the command's name. The last argument is true for just the commands that the
  // work options go with; a new online command has to be named here and in the HasWorkOptions
  // check below.
  for (CLI::App* command :
       {reg, list, info, pages, demo, project, projectNew, projectShow, upload, download, request})
    AddGlobalOptions(*command, a.global,
                     command == demo || command == upload || command == download || command == request);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help and --version by throwing a ParseError, so this path is not only
    // for wrong command lines, and the exit code is left to ReportParseError.
    return ReportParseError(app, e, out, err);
  }

  // The program itself takes the work options for any command, so "dtmframe --project FILE list"
  // parses without error and has to be refused here.
  if (a.global.HasWorkOptions() && !*demo && !*upload && !*download && !*request) {
    err << "dtmframe: --project, --fail and --vanish-after go with request, upload, download and demo\n";
    return kExitUsage;
  }
  // Every command needs the modules; a wrong folder is said as that, not by the log that lives there.
  if (const std::string problem = ModuleDirectoryProblem(); !problem.empty()) {
    err << "dtmframe: " << problem << " (the folder of the DTM modules)\n";
    return kExitUsage;
  }
  // The log is checked before any work: a log that cannot take the DTMs' entries is said at once.
  if (a.global.logFile.empty()) MakeCommandLogFolder();
  // Read before UseLogFile sets the variable for the DTMs.
  const char* environmentLog = std::getenv("KRN_LOG_FILE");
  // A variable that is set but empty counts as not set, and --log wins over the environment. The
  // flag only chooses the advice printed when the log file cannot be used.
  const bool logFromEnvironment = a.global.logFile.empty() && environmentLog && *environmentLog;
  const std::string logFile = a.global.logFile.empty() ? CommandLogFile() : a.global.logFile;
  UseLogFile(logFile);
  UseLogLevel("LOG_LEVEL_" + a.global.logLevel);
  // The files the command itself works on are handed over with the log file: the project of
  // --project, and the file of "project new" or "project show". The other commands leave a.path
  // unset.
  const std::string logProblem =
      LogFileProblem(logFile, {a.global.project, *projectNew || *projectShow ? a.path : std::string()});
  if (!logProblem.empty()) {
    err << "dtmframe: " << logProblem
        << (logFromEnvironment
                ? "; the environment variable KRN_LOG_FILE names it: set it to another file, or "
                  "choose one with --log FILE\n"
                : "; --log FILE chooses another\n");
    return kExitUsage;
  }
  Console console(out, err, interactive);
  console.SetQuiet(a.global.quiet);
  // With a project the bus address comes from the project, and an --address beside it is refused.
  // That includes a typed "--address 5", which equals the default and shows only in the option's
  // count.
  const bool addressGiven = std::any_of(addresses.begin(), addresses.end(),
                                        [](const CLI::Option* option) { return option->count() > 0; });
  FrameOptions options = a.global.Frame();
  // Only upload and download have --segment; for the other commands the text stays empty and the
  // bus runs without the PA timing.
  options.paSegment = a.segment == "pa";
  CommandContext context{console,          options,      com::FromUtf8(a.global.answer),
                         a.global.verbose, a.busAddress, addressGiven,
                         a.global.project};
  try {
    if (*reg) return RunRegister(context);
    if (*list) return RunList(context);
    if (*info) return RunInfo(context, a.progId);
    if (*pages) return RunPages(context, a.progId);
    if (*demo) return RunDemo(context, a.global.project, a.force);
    if (*projectNew) return RunProjectNew(context, a.path, a.progIds, a.force);
    if (*projectShow) return RunProjectShow(context, a.path);
    // One of the two was parsed when this branch is taken, so false for upload means download.
    if (*upload || *download) return RunTransfer(context, a.progId, static_cast<bool>(*upload));
    if (*request) return RunRequest(context, a.progId, a.mode == "write", a.code, a.attributes);
  } catch (const UsageError& e) {
    // A UsageError can still come from inside a command, for instance when the address given to a
    // new device is the master's own. It answers 2 like a parse error, while the handler below
    // turns other exceptions into 1, failed work.
    console.Error(std::string("dtmframe: ") + e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    console.Error(std::string("dtmframe: ") + e.what());
    return kExitFailure;
  }
  // Not reached while each command has its line above, since the parse insists on a command. A
  // subcommand added without such a line would end here, with the usage exit code and no message.
  return kExitUsage;
}

}  // namespace frame
