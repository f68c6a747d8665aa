#include "frame/app/commands.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "com/guid.h"
#include "com/registry.h"
#include "com/text.h"
#include "frame/app/command_support.h"
#include "frame/app/control_session.h"
#include "frame/host/console_control.h"
#include "frame/host/dtm_catalog.h"
#include "frame/host/frame_error.h"
#include "frame/host/registration.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr std::chrono::milliseconds kQuietAfterAnswer{300};
constexpr char16_t kCommunicationDtm[] = u"QuillonDTM.DTMCore.1";

std::u16string Wide(const std::string& text) {
  return com::FromUtf8(text);
}

std::string FormatMilliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ms);
  return text;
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

int RunProjectNew(CommandContext& context, const std::string& path, const std::vector<std::string>& progIds,
                  bool force) {
  std::error_code error;
  if (std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error) && !force) {
    context.console.Error("dtmframe: project file '" + path + "' exists; --force replaces it");
    return kExitFailure;
  }
  CheckProjectWritable(path);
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
  const auto busBefore = host->Bus().SegmentTime();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = upload ? host->Upload(instance) : host->Download(instance);
  const std::chrono::duration<double, std::milli> total = std::chrono::steady_clock::now() - start;
  context.console.Line(std::string(upload ? "upload" : "download") + " of " + instance.Label() +
                       (ok ? " succeeded" : " failed"));
  if (context.options.paSegment) {
    const std::chrono::duration<double, std::milli> bus = host->Bus().SegmentTime() - busBefore;
    context.console.Line("PA segment: bus time " + FormatMilliseconds(bus.count()) + " ms, total time " +
                         FormatMilliseconds(total.count()) + " ms");
  }
  host->ReleaseAll();
  return ok ? kExitSuccess : kExitFailure;
}

int RunRequest(CommandContext& context, const std::string& progId, bool write, const std::string& code,
               const std::vector<std::string>& attributes) {
  PrepareRegistry(context);
  auto host = MakeHost(context);
  DtmInstance& instance = PlaceOnline(*host, progId, context.busAddress);
  std::vector<std::u16string> values;
  for (const std::string& attribute : attributes) values.push_back(Wide(attribute));
  context.console.Line(std::string(write ? "write " : "read ") + code + ": " +
                       Narrow(BuildRequestDocument(values)));
  bool answered = false;
  {
    ControlSession session(*host, instance, true);
    const HRESULT hr = session.Send(write, Wide(code), values);
    if (SUCCEEDED(hr))
      answered = session.Control().WaitForAnswer(kQuietAfterAnswer, context.options.timeout,
                                                 [&] { host->PumpUntil([] { return true; }); });
    else
      context.console.Error("dtmframe: the DTM refused the request (" + HResultText(hr) + ")");
    if (SUCCEEDED(hr) && !answered) context.console.Error("dtmframe: no reply reached the control");
  }
  host->ReleaseAll();
  return answered ? kExitSuccess : kExitFailure;
}

}  // namespace frame
