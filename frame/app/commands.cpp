#include "frame/app/commands.h"

#include <unistd.h>

#include <filesystem>
#include <map>

#include "com/guid.h"
#include "com/registry.h"
#include "com/text.h"
#include "frame/host/console_control.h"
#include "frame/host/dtm_catalog.h"
#include "frame/host/frame_error.h"
#include "frame/host/registration.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr std::chrono::milliseconds kQuietAfterAnswer{300};
constexpr char16_t kCommunicationDtm[] = u"QuillonDTM.DTMCore.1";
constexpr int kFirstDemoAddress = 3;

std::u16string Wide(const std::string& text) {
  return com::FromUtf8(text);
}

void ReportRegistration(Console& console, const RegistrationResult& result) {
  for (const std::string& progId : result.removed)
    console.Line("unregistered " + progId + ": its module file is gone");
  for (const auto& [module, reason] : result.failures)
    console.Error("warning: cannot register " + module + ": " + reason);
}

// Registers what the registry does not know yet, so a fresh build works at once.
void PrepareRegistry(CommandContext& context) {
  ReportRegistration(context.console, EnsureRegistered(ModuleDirectory()));
}

std::unique_ptr<CFrameHost> MakeHost(CommandContext& context) {
  auto host = std::make_unique<CFrameHost>(context.console, context.options);
  host->Site().SetVerbose(context.verbose);
  host->Site().SetDialogAnswer(context.dialogAnswer);
  return host;
}

std::string Describe(const DeviceTypeInfo& type) {
  return Narrow(type.name) + " (manufacturerId " + Narrow(type.manufacturerId) + ", deviceTypeId " +
         Narrow(type.deviceTypeId) + ", vendor " + Narrow(type.vendor) + ", version " + Narrow(type.version) +
         ", date " + Narrow(type.date) + ")";
}

DtmInfo InformationOf(DtmInstance& instance) {
  auto information = instance.dtm.As<fdt::IDtmInformation>();
  std::u16string text;
  if (!information || FAILED(information->GetInformation(u"", &text)))
    throw FrameError(instance.Label() + " gives no DTM information document");
  return ParseDtmInformation(text);
}

// The parameter document's fdt:dataSetState and fdt:storageState of an instance.
std::string StateOf(DtmInstance& instance) {
  auto parameter = instance.dtm.As<fdt::IDtmParameter>();
  std::u16string text;
  xml::Document document;
  if (!parameter || FAILED(parameter->GetParameters(u"", &text)) || !document.LoadXml(text)) return "unknown";
  const xml::Node device = document.SelectSingleNode(u"//DtmDevice");
  return Narrow(device.GetAttribute(u"fdt:dataSetState").value_or(u"unknown")) + ", " +
         Narrow(device.GetAttribute(u"fdt:storageState").value_or(u"unknown"));
}

std::string DefaultDemoProject() {
  return (std::filesystem::temp_directory_path() / ("dtmframe-demo-" + std::to_string(getpid()) + ".xml"))
      .string();
}

void PrintTopology(Console& console, const Project& project,
                   const std::map<std::u16string, std::string>& states) {
  std::map<std::u16string, int> depth;
  for (const ProjectEntry& entry : project.entries) {
    const int level = entry.parentSystemTag.empty() ? 0 : depth[entry.parentSystemTag] + 1;
    depth[entry.systemTag] = level;
    const auto state = states.find(entry.systemTag);
    console.Line(
        std::string(2 * level, ' ') + Narrow(entry.systemTag) + "  " + Narrow(entry.progId) +
        (entry.parentSystemTag.empty() ? "" : "  under channel '" + Narrow(entry.parentChannel) + "'"));
    console.Line(std::string(2 * level + 4, ' ') + "tag '" + Narrow(entry.tag) + "', bus address " +
                 std::to_string(entry.busAddress) + ", stored data set " +
                 std::to_string(entry.dataSet.size()) + " bytes" +
                 (state != states.end() ? ", state " + state->second : ""));
  }
}

// A new instance of the DTM with its communication set, as a frame places it to go online: under the
// channel of a new QuillonDTM at `busAddress` when that DTM is registered, else straight on the
// simulated channel at the address the DTM has.
DtmInstance& PlaceOnline(CFrameHost& host, const std::string& progId, int busAddress) {
  DtmInstance* device = nullptr;
  if (com::Registry().FindByProgId(kCommunicationDtm)) {
    DtmInstance& master = host.CreateNew(kCommunicationDtm);
    device = &host.CreateNew(Wide(progId), &master);
    host.SetBusAddress(*device, busAddress);
    host.GetConsole().Line(device->Label() + " under " + master.Label() + " channel '" +
                           Narrow(device->entry.parentChannel) + "', bus address " +
                           std::to_string(busAddress));
  } else {
    device = &host.CreateNew(Wide(progId));
    host.GetConsole().Line(device->Label() + " on the simulated channel, bus address " +
                           std::to_string(device->entry.busAddress));
  }
  host.SetCommunication(*device);
  return *device;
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
  auto host = MakeHost(context);
  DtmInstance& instance = host->CreateNew(Wide(progId));
  std::u16string information, functions, parameters;
  auto info = instance.dtm.As<fdt::IDtmInformation>();
  auto parameter = instance.dtm.As<fdt::IDtmParameter>();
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

int RunProjectNew(CommandContext& context, const std::string& path, const std::vector<std::string>& progIds) {
  PrepareRegistry(context);
  auto host = MakeHost(context);
  for (const std::string& progId : progIds) {
    DtmInstance& instance = host->CreateNew(Wide(progId));
    context.console.Line("created " + instance.Label() + ", tag '" + Narrow(instance.entry.tag) + "'");
  }
  host->SaveProjectFile(path);
  context.console.Line("saved " + std::to_string(progIds.size()) + " DTMs to " + path);
  return kExitSuccess;
}

int RunProjectShow(CommandContext& context, const std::string& path) {
  Project project;
  try {
    project = ReadProjectFile(path);
  } catch (const ProjectFileError& e) {
    throw FrameError(e.what());
  }
  PrepareRegistry(context);
  auto host = MakeHost(context);
  host->OpenProject(project);
  std::map<std::u16string, std::string> states;
  for (DtmInstance* instance : host->Instances()) states[instance->entry.systemTag] = StateOf(*instance);
  context.console.Line("project " + path + ": " + std::to_string(project.entries.size()) + " DTMs");
  PrintTopology(context.console, project, states);
  return kExitSuccess;
}

int RunTransfer(CommandContext& context, const std::string& progId, bool upload) {
  PrepareRegistry(context);
  auto host = MakeHost(context);
  DtmInstance& instance = PlaceOnline(*host, progId, context.busAddress);
  const bool ok = upload ? host->Upload(instance) : host->Download(instance);
  context.console.Line(std::string(upload ? "upload" : "download") + " of " + instance.Label() +
                       (ok ? " succeeded" : " failed"));
  host->ReleaseAll();
  return ok ? kExitSuccess : kExitFailure;
}

int RunRequest(CommandContext& context, const std::string& progId, bool write, const std::string& code,
               const std::vector<std::string>& attributes) {
  PrepareRegistry(context);
  auto host = MakeHost(context);
  DtmInstance& instance = PlaceOnline(*host, progId, context.busAddress);
  auto services = instance.dtm.As<IDTMBaseServices>();
  auto ui = instance.dtm.As<IUIServices>();
  if (!services || !ui) throw FrameError(instance.Label() + " offers no user-interface services");

  // What a control does when it opens: lock the data set, then register for the replies.
  auto control = CConsoleControl::Create(context.console);
  control->SetBeforeReply([&host] { host->FlushTrace(); });
  VARIANT_BOOL locked = VARIANT_FALSE, registered = VARIANT_FALSE;
  services->LockDataSet(&locked);
  if (FAILED(services->RegisterActiveXControl(u"dtmframe", u"request", control.get(), 0, &registered)) ||
      registered == VARIANT_FALSE)
    throw FrameError(instance.Label() + " refused to register the control");

  std::vector<std::u16string> values;
  for (const std::string& attribute : attributes) values.push_back(Wide(attribute));
  const std::u16string document = BuildRequestDocument(values);
  context.console.Line(std::string(write ? "write " : "read ") + code + ": " + Narrow(document));
  std::u16string reply;
  const HRESULT hr =
      write ? ui->RequestWrite(Wide(code), document, &reply) : ui->RequestRead(Wide(code), document, &reply);
  bool answered = false;
  if (SUCCEEDED(hr))
    answered = control->WaitForAnswer(kQuietAfterAnswer, context.options.timeout,
                                      [&] { host->PumpUntil([] { return true; }); });
  else
    context.console.Error("dtmframe: the DTM refused the request (" + HResultText(hr) + ")");

  services->UnregisterActiveXControl(control.get());
  if (locked != VARIANT_FALSE) services->UnlockDataSet(&locked);
  host->ReleaseAll();
  if (SUCCEEDED(hr) && !answered) context.console.Error("dtmframe: no reply reached the control");
  return answered ? kExitSuccess : kExitFailure;
}

int RunDemo(CommandContext& context, const std::string& projectPath) {
  Console& console = context.console;
  const std::string path = projectPath.empty() ? DefaultDemoProject() : projectPath;
  console.Line("== registering the DTM modules of " + ModuleDirectory());
  PrepareRegistry(context);
  const std::vector<com::ClassEntry> dtms = RegisteredDtms();
  if (dtms.empty()) throw FrameError("no DTM is registered");

  console.Line("== frame 1: creating a new instance of every registered DTM");
  Project saved;
  {
    auto host = MakeHost(context);
    // Communication DTMs first, at the top; the device DTMs below the first one's channel, each at
    // its own bus address, or on the frame's simulated channel when there is no communication DTM.
    DtmInstance* master = nullptr;
    for (const com::ClassEntry& entry : dtms) {
      if (IsDeviceDtm(entry)) continue;
      DtmInstance& instance = host->CreateNew(entry.progId);
      if (!master) master = &instance;
      console.Line(instance.Label() + ": tag '" + Narrow(instance.entry.tag) + "'");
    }
    int busAddress = kFirstDemoAddress;
    for (const com::ClassEntry& entry : dtms) {
      if (!IsDeviceDtm(entry)) continue;
      DtmInstance& instance = host->CreateNew(entry.progId, master);
      if (master) host->SetBusAddress(instance, busAddress++);
      console.Line(instance.Label() + ": tag '" + Narrow(instance.entry.tag) + "', device type " +
                   Describe(InformationOf(instance).deviceTypes.front()) +
                   (master ? ", under " + Narrow(master->entry.systemTag) + " at bus address " +
                                 std::to_string(instance.entry.busAddress)
                           : ""));
    }
    for (DtmInstance* instance : host->Instances()) {
      if (!SimulatedDeviceFor(instance->entry.progId)) continue;
      console.Line("== " + instance->Label() + ": upload from its simulated device (bus address " +
                   std::to_string(instance->entry.busAddress) + ")");
      host->SetCommunication(*instance);
      if (!host->Upload(*instance)) throw FrameError(instance->Label() + ": the upload failed");
    }
    console.Line("== saving the project to " + path);
    saved = host->SaveProjectFile(path);
    PrintTopology(console, saved, {});
    console.Line("== releasing frame 1");
  }

  console.Line("== frame 2: reloading " + path);
  auto host = MakeHost(context);
  host->OpenProjectFile(path);
  bool allEqual = true;
  for (std::size_t k = 0; k < saved.entries.size(); ++k) {
    DtmInstance& instance = *host->Instances().at(k);
    const bool clean = !host->IsDirty(instance);
    const bool equal = host->CurrentDataSet(instance) == saved.entries[k].dataSet;
    allEqual = allEqual && clean && equal;
    console.Line(instance.Label() + ": data set " + std::to_string(saved.entries[k].dataSet.size()) +
                 " bytes, " + (equal ? "equal to the saved one" : "DIFFERENT from the saved one") + ", " +
                 (clean ? "not dirty" : "DIRTY") + " after reload");
  }
  host->ReleaseAll();
  console.Line(allEqual ? "demo: every data set came back unchanged" : "demo: data sets differ");
  return allEqual ? kExitSuccess : kExitFailure;
}

}  // namespace frame
