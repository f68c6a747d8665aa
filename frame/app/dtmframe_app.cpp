#include "frame/app/dtmframe_app.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "com/text.h"
#include "dtmbase/logger.h"
#include "frame/app/commands.h"
#include "frame/app/demo/demo.h"
#include "frame/host/dtm_log.h"

namespace frame {
namespace {

// A command code: decimal digits, as a control sends it.
const CLI::Validator kDecimalCode(
    [](std::string& value) {
      const bool digits =
          !value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos;
      return digits ? std::string() : "the code must be a decimal number, not '" + value + "'";
    },
    "CODE");

struct Arguments {
  bool trace = false, verbose = false, quiet = false, force = false;
  std::string logFile;
  int timeoutMs = 30000;
  int busAddress = 5;
  std::string answer;
  std::string progId, path, mode, code;
  std::vector<std::string> progIds, attributes;
  std::string demoProject;
  std::string segment;
};

}  // namespace

int RunDtmFrame(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool interactive) {
  CLI::App app{
      "dtmframe: a frame for the Korlen PROFIBUS DTMs. It registers the DTM modules, creates DTMs as an "
      "FDT frame does, keeps them in a project file and runs them against a simulated PROFIBUS.",
      "dtmframe"};
  app.require_subcommand(1);
  Arguments a;
  app.add_flag("--trace", a.trace, "Print every DP-V1 access the simulated bus sees, one line each");
  app.add_flag("--verbose", a.verbose, "Also print function changes and parameter changes");
  app.add_option("--timeout", a.timeoutMs, "Longest wait in ms for an answer a DTM gives later")
      ->check(CLI::Range(1, 600000));
  app.add_option("--answer", a.answer,
                 "Button every user dialog is answered with (default: its default button)");
  app.add_flag("--quiet", a.quiet,
               "No progress bars and no notes such as 'asks to save' (on standard error)");
  app.add_option("--log", a.logFile,
                 "File the DTMs log into (default: " + DefaultLogFile() + ", kept under " +
                     std::to_string(CLogger::kDefaultSizeLimit / (1024 * 1024)) +
                     " MiB with one older file '.1')")
      ->type_name("FILE");

  auto* reg =
      app.add_subcommand("register", "Register every module of the module folder into the class registry");
  auto* list = app.add_subcommand("list", "List the registered DTMs and the device types each declares");
  auto* info = app.add_subcommand(
      "info", "Print the information, functions and parameter documents of a new instance of a DTM");
  info->add_option("progid", a.progId, "ProgID of the DTM, e.g. KRN40DTM.DTMCore.1")->required();
  auto* demo = app.add_subcommand(
      "demo",
      "The whole road on a simulated bus: scan it through QuillonDTM, assign a device DTM to each slave by "
      "its ident number, upload, read and write KRN40 pages, download, save the project, reload it in a "
      "new frame and compare the data sets");
  demo->add_option("--project", a.demoProject,
                   "Project file to write (default: one in the temporary folder)");
  auto* project = app.add_subcommand("project", "Create or show a project file");
  project->require_subcommand(1);
  auto* projectNew = project->add_subcommand("new", "A project of new instances of the given DTMs");
  projectNew->add_option("file", a.path, "Project file to write")->required();
  projectNew->add_option("progids", a.progIds, "ProgIDs of the DTMs, in project order")->required();
  projectNew->add_flag("--force", a.force, "Replace a project file that exists");
  auto* projectShow = project->add_subcommand("show", "Topology, tag, state and stored size of each DTM");
  projectShow->add_option("file", a.path, "Project file to read")->required();
  auto* upload =
      app.add_subcommand("upload", "Upload the whole data set of a new instance from its simulated device");
  upload->add_option("progid", a.progId, "ProgID of the DTM")->required();
  auto* download =
      app.add_subcommand("download", "Download the whole data set of a new instance to its simulated device");
  download->add_option("progid", a.progId, "ProgID of the DTM")->required();
  for (CLI::App* online : {upload, download})
    online->add_option("--address", a.busAddress, "Bus address of the device under the communication DTM")
        ->check(CLI::Range(1, 125));
  for (CLI::App* transfer : {upload, download})
    transfer
        ->add_option("--segment", a.segment,
                     "pa: the bus takes as long as a 31.25 kbit/s PA segment; the bus time is printed beside "
                     "the total time")
        ->check(CLI::IsMember({"pa"}));
  auto* request = app.add_subcommand(
      "request", "Send a user-interface request to a new instance on the simulated bus, as its control does");
  request->add_option("progid", a.progId, "ProgID of the DTM")->required();
  request->add_option("mode", a.mode, "read or write")->required()->check(CLI::IsMember({"read", "write"}));
  request->add_option("code", a.code, "Decimal command code (read 90: online state, 91: offline data set)")
      ->required()
      ->check(kDecimalCode);
  request->add_option("--address", a.busAddress, "Bus address of the device under the communication DTM")
      ->check(CLI::Range(1, 125));
  request->add_option("attributes", a.attributes, "Values of Attribute1, Attribute2, ... of the request");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);
    return code == static_cast<int>(CLI::ExitCodes::Success) ? kExitSuccess : kExitUsage;
  }

  Console console(out, err, interactive);
  console.SetQuiet(a.quiet);
  if (!a.logFile.empty()) UseLogFile(a.logFile);
  CommandContext context{console,
                         FrameOptions{std::chrono::milliseconds(a.timeoutMs), a.trace, a.segment == "pa"},
                         com::FromUtf8(a.answer), a.verbose, a.busAddress};
  try {
    if (*reg) return RunRegister(context);
    if (*list) return RunList(context);
    if (*info) return RunInfo(context, a.progId);
    if (*demo) return RunDemo(context, a.demoProject);
    if (*projectNew) return RunProjectNew(context, a.path, a.progIds, a.force);
    if (*projectShow) return RunProjectShow(context, a.path);
    if (*upload || *download) return RunTransfer(context, a.progId, static_cast<bool>(*upload));
    if (*request) return RunRequest(context, a.progId, a.mode == "write", a.code, a.attributes);
  } catch (const std::exception& e) {
    console.Error(std::string("dtmframe: ") + e.what());
    return kExitFailure;
  }
  return kExitUsage;
}

}  // namespace frame
