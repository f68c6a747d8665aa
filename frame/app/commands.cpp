/*
 * Carries out the commands that register modules, list DTMs, print one DTM's documents, and create
 * or show a project. Apart from RunRegister, the commands call PrepareRegistry before they look up
 * or create a DTM, then work through a host from MakeHost, which owns the instances they use. Exit
 * codes report the outcomes counted here; other failures leave as exceptions for the caller to
 * turn into a message and a code.
 */
#include "frame/app/commands.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "com/guid.h"
#include "com/registry.h"
#include "com/text.h"
#include "frame/app/command_support.h"
#include "frame/app/project_layout.h"
#include "frame/host/console_control.h"
#include "frame/host/dtm_catalog.h"
#include "frame/host/frame_error.h"
#include "frame/host/registration.h"
#include "xml/dom.h"

namespace frame {
namespace {

std::u16string Wide(const std::string& text) {
  return com::FromUtf8(text);
}

// The parameter document's fdt:dataSetState and fdt:storageState of an instance.
std::string StateOf(DtmInstance& instance) {
  auto parameter = instance.dtm.As<fdt::IDtmParameter>();
  std::u16string text;
  xml::Document document;
  // The order of the tests matters: the interface is checked before it is called, and
  // GetParameters fills the text before LoadXml parses it. A failure in one of them gives the
  // single word "unknown", so RunProjectShow can still print the topology.
  if (!parameter || FAILED(parameter->GetParameters(u"", &text)) || !document.LoadXml(text)) return "unknown";
  const xml::Node device = document.SelectSingleNode(u"//DtmDevice");
  // The two attributes fall back separately: with only fdt:storageState present, say "x", the
  // result is "unknown, x".
  return Narrow(device.GetAttribute(u"fdt:dataSetState").value_or(u"unknown")) + ", " +
         Narrow(device.GetAttribute(u"fdt:storageState").value_or(u"unknown"));
}

}  // namespace

int RunRegister(CommandContext& context) {
  const std::string directory = ModuleDirectory();
  const RegistrationResult result = RegisterModules(directory);
  for (const std::string& module : result.registered) context.console.Line("registered " + module);
  ReportRegistration(context.console, result);
  if (result.registered.empty() && result.failures.empty())
    context.console.Error("dtmframe: no modules in " + directory);
  context.console.Line("registry: " + com::Registry().path());
  // Success needs at least one registered module and no failure: three registered and one failed
  // gives kExitFailure, and so does a run that registered nothing.
  return result.failures.empty() && !result.registered.empty() ? kExitSuccess : kExitFailure;
}

int RunList(CommandContext& context) {
  PrepareRegistry(context);
  const std::vector<com::ClassEntry> dtms = RegisteredDtms();
  if (dtms.empty()) {
    context.console.Error("dtmframe: no DTM is registered (modules in " + ModuleDirectory() + ")");
    return kExitFailure;
  }
  int failures = 0;
  for (const com::ClassEntry& entry : dtms) {
    context.console.Line(Narrow(entry.progId) + "  " +
                         (IsDeviceDtm(entry) ? "device DTM" : "communication DTM") + "  " +
                         Narrow(entry.clsid.ToString()));
    // The host is made inside the loop and the try, so it goes with its DTM before the next one is
    // created. A DTM that throws is counted and the listing goes on; the exit code then still
    // tells of the failure.
    try {
      auto host = MakeHost(context);
      const DtmInfo info = InformationOf(host->CreateNew(entry.progId));
      context.console.Line("  " + Narrow(info.name) + ", " + Narrow(info.vendor) + ", version " +
                           Narrow(info.version) + ", " + Narrow(info.date));
      for (const DeviceTypeInfo& type : info.deviceTypes)
        context.console.Line("  device type: " + Describe(type));
    } catch (const std::exception& e) {
      context.console.Error("  dtmframe: " + std::string(e.what()));
      ++failures;
    }
  }
  return failures ? kExitFailure : kExitSuccess;
}

int RunInfo(CommandContext& context, const std::string& progId) {
  PrepareRegistry(context);
  // Stands before MakeHost, so a ProgID refused here ends the command before a DTM is created.
  RequireRegistered(Wide(progId));
  auto host = MakeHost(context);
  DtmInstance& instance = host->CreateNew(Wide(progId));
  std::u16string information, functions, parameters;
  auto info = instance.dtm.As<fdt::IDtmInformation>();
  auto parameter = instance.dtm.As<fdt::IDtmParameter>();
  // All three documents are fetched before the first is printed, so a DTM that fails on the last
  // one leaves no partial output. GetFunctions needs no interface query of its own, as it is
  // called on the DTM itself.
  if (!info || FAILED(info->GetInformation(u"", &information)))
    throw FrameError(instance.Label() + ": GetInformation failed");
  if (FAILED(instance.dtm->GetFunctions(u"", &functions)))
    throw FrameError(instance.Label() + ": GetFunctions failed");
  if (!parameter || FAILED(parameter->GetParameters(u"", &parameters)))
    throw FrameError(instance.Label() + ": GetParameters failed");
  context.console.Line("== information document ==\n" + Narrow(information));
  context.console.Line("== functions document ==\n" + Narrow(functions));
  context.console.Line("== parameter document ==\n" + Narrow(parameters));
  return kExitSuccess;
}

int RunProjectNew(CommandContext& context, const std::string& path, const std::vector<std::string>& progIds,
                  bool force) {
  // The refusals that need no DTM come first: the path, then the ProgIDs. The lock is taken before
  // a DTM is created and, as a local, is held past the save until the function returns.
  CheckNewProjectFile(path, force);
  PrepareRegistry(context);
  const std::vector<NewDtm> dtms = ParseNewDtms(progIds);
  const auto lock = LockNewProject(context, path, force);
  auto host = MakeHost(context);
  const std::vector<std::string> created = CreateProjectDtms(*host, dtms);
  // Set up before the save, and told to forget only after the save has succeeded. An exception
  // from SaveProjectFile skips Forget, so the two calls must stay on either side of the save.
  ReplacedDevices replaced(context, path);
  host->SaveProjectFile(path);
  // Said once saved: a project refused on the way, or whose save failed, created nothing.
  for (const std::string& line : created) context.console.Line(line);
  context.console.Line("saved " + std::to_string(progIds.size()) + (progIds.size() == 1 ? " DTM" : " DTMs") +
                       " to " + path);
  replaced.Forget();
  return kExitSuccess;
}

int RunProjectShow(CommandContext& context, const std::string& path) {
  Project project;
  try {
    // The file is read before the registry is prepared or a host made, so an unreadable project
    // ends the command early. The error keeps its text and changes only its type.
    project = ReadProjectFile(path);
  } catch (const ProjectFileError& e) {
    throw FrameError(e.what());
  }
  PrepareRegistry(context);
  auto host = MakeHost(context);
  // Nothing is saved here: a DTM's save request would tell of a save no command makes.
  host->Site().SetSaveRequestNotes(false);
  OpenLoadedProject(*host, project, path);
  CheckBusAddresses(*host, project, path);
  std::map<std::u16string, std::string> states;
  // Collected before the first line is printed and keyed by systemTag, the key under which
  // PrintTopology receives the states. The host must still be alive here, since StateOf asks the
  // live DTMs.
  for (DtmInstance* instance : host->Instances()) states[instance->entry.systemTag] = StateOf(*instance);
  context.console.Line("project " + path + ": " + std::to_string(project.entries.size()) + " DTMs");
  PrintTopology(context.console, project, states);
  return kExitSuccess;
}

}  // namespace frame
