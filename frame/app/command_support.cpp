/*
 * Gives the dtmframe commands their common steps: registering DTMs, setting up a host, holding a
 * project file, and reading what a DTM says about itself. A command that writes a new project
 * first locks the file, then keeps a ReplacedDevices object while it saves, and calls Forget once
 * the save has succeeded. Refusals and failures leave as exceptions, while notes and warnings go
 * to the context's console.
 */
#include "frame/app/command_support.h"

#include <string_view>

#include "com/registry.h"
#include "com/text.h"
#include "fdt/dtm.h"
#include "frame/host/device_values_file.h"
#include "frame/host/frame_error.h"
#include "frame/host/project_file.h"
#include "frame/host/registration.h"
#include "frame/host/replaced_devices.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr int kUsualMasterAddress = 2;

}  // namespace

void ReportRegistration(Console& console, const RegistrationResult& result) {
  for (const std::string& progId : result.removed)
    console.Line("unregistered " + progId + ": its module file is gone");
  for (const auto& [module, reason] : result.failures)
    console.Error("warning: cannot register " + module + ": " + reason);
}

void PrepareRegistry(CommandContext& context) {
  ReportRegistration(context.console, EnsureRegistered(ModuleDirectory()));
}

std::unique_ptr<CFrameHost> MakeHost(CommandContext& context) {
  auto host = std::make_unique<CFrameHost>(context.console, context.options);
  host->Site().SetVerbose(context.verbose);
  host->Site().SetDialogAnswer(context.dialogAnswer);
  return host;
}

// The timeout meant for DTM answers also limits the wait for the lock. `recovered` is only ever
// set to true, so the caller has to start it at false.
std::unique_ptr<ProjectLock> LockProject(CommandContext& context, const std::string& path, bool readOnly,
                                         bool* recovered) {
  const std::chrono::milliseconds wait = context.options.timeout;
  auto lock = std::make_unique<ProjectLock>(
      path, wait,
      [&context, wait](const std::string& held) {
        context.console.Note(held + " is in use by another command; waiting for it (up to " +
                             std::to_string(wait.count()) + " ms)");
      },
      readOnly,
      [&context, &path, recovered] {
        for (const std::string& line : RecoverDevicesAside(path)) {
          context.console.Line(line);
          if (recovered) *recovered = true;
        }
      });
  return lock;
}

std::unique_ptr<ProjectLock> LockNewProject(CommandContext& context, const std::string& path, bool force) {
  // Checking before the lock spares the user a wait for a file that would be refused anyway.
  CheckNewProjectFile(path, force);
  bool recovered = false;
  auto lock = LockProject(context, path, false, &recovered);
  // Checked again once held: another command may have written the file meanwhile.
  try {
    CheckNewProjectFile(path, force);
  } catch (const ProjectFileError& e) {
    // With nothing recovered, the original refusal is still accurate and goes on unchanged.
    if (!recovered) throw;
    // What was left aside has been dealt with, as said: the refusal changes nothing more.
    std::string text = e.what();
    constexpr std::string_view kNothing = "nothing was changed";
    // The last occurrence is replaced, so a path that happens to contain the same words earlier in
    // the message stays intact. Without the phrase, the text is passed on as it is.
    if (const std::size_t at = text.rfind(kNothing); at != std::string::npos)
      text.replace(at, kNothing.size(), "nothing else was changed");
    throw ProjectFileError(text);
  }
  return lock;
}

ReplacedDevices::ReplacedDevices(CommandContext& context, const std::string& projectPath)
    : context_(context), project_(projectPath), path_(DeviceValuesPath(projectPath)) {
  try {
    // If the move throws, the object never comes into being and its destructor does not run, so
    // nothing is put back.
    aside_ = MoveDevicesAside(projectPath);
  } catch (const ProjectFileError& e) {
    throw FrameError(e.what());
  }
}

ReplacedDevices::~ReplacedDevices() {
  // An empty path means there is nothing to restore, either because no devices were moved or
  // because Forget has run. A failed restore is printed and not thrown, since a destructor may be
  // running during another exception.
  if (aside_.empty()) return;
  if (const std::string failure = PutDevicesBack(project_, aside_); !failure.empty())
    context_.console.Error("dtmframe: cannot put back " + path_ +
                           " (the simulated devices of the project) from " + aside_ + ": " + failure);
}

void ReplacedDevices::Forget() {
  if (aside_.empty()) return;
  const std::string said = SetReplacedDevicesApart(aside_, path_, "the project it replaced");
  // Clearing the path before printing commits the change: the destructor will no longer put the
  // devices back, even if the output fails. An exception from the call above leaves the path set,
  // and the devices return.
  aside_.clear();
  if (!said.empty()) context_.console.Line(said);
}

com::ClassEntry RequireRegistered(const std::u16string& progId) {
  const auto entry = com::Registry().FindByProgId(progId);
  if (!entry)
    throw UsageError(Narrow(progId) + " is not a registered DTM; 'dtmframe list' shows the registered DTMs");
  // An entry can be registered and still be no DTM, so this second check gives its own reason.
  // Both refusals are usage errors.
  if (const std::string notADtm = NotADtm(*entry); !notADtm.empty()) throw UsageError(notADtm);
  return *entry;
}

std::string Describe(const DeviceTypeInfo& type) {
  return Narrow(type.name) + " (manufacturerId " + Narrow(type.manufacturerId) + ", deviceTypeId " +
         Narrow(type.deviceTypeId) + ", vendor " + Narrow(type.vendor) + ", version " + Narrow(type.version) +
         ", date " + Narrow(type.date) + ")";
}

DtmInfo InformationOf(DtmInstance& instance) {
  auto information = instance.dtm.As<fdt::IDtmInformation>();
  std::u16string text;
  // A DTM without the interface and one whose call fails get the same error. The pointer is tested
  // first because the call goes through it.
  if (!information || FAILED(information->GetInformation(u"", &text)))
    throw FrameError(instance.Label() + " gives no DTM information document");
  return ParseDtmInformation(text);
}

std::optional<std::u16string> ExportedVariableOf(DtmInstance& instance, const std::u16string& name) {
  auto parameter = instance.dtm.As<fdt::IDtmParameter>();
  std::u16string text;
  xml::Document document;
  // The order matters: the interface must exist before it is called, and the text must be filled
  // before it is parsed. A failure at any step means no value, not an error.
  if (!parameter || FAILED(parameter->GetParameters(u"", &text)) || !document.LoadXml(text))
    return std::nullopt;
  // The name is placed between single quotes in the XPath expression, so it must not contain a
  // single quote itself.
  const xml::Node display = document.SelectSingleNode(
      u"//ExportedVariables/fdt:DtmVariables/fdt:DtmVariable[@name='" + name + u"']/fdt:Value/fdt:Display");
  return display.GetAttribute(u"string");
}

int MasterAddressOf(DtmInstance& master) {
  const auto text = ExportedVariableOf(master, u"QuillonAdd");
  // A missing, non-decimal or out-of-range value falls back to the usual address. For example, "5"
  // gives 5, while "127" gives 2.
  const auto address = text ? com::ParseDecimalStrict(*text, 0, 126) : std::nullopt;
  return address ? static_cast<int>(*address) : kUsualMasterAddress;
}

void PrintTopology(Console& console, const Project& project,
                   const std::map<std::u16string, std::string>& states) {
  std::map<std::u16string, std::size_t> depth;
  for (const ProjectEntry& entry : project.entries) {
    // A parent's depth is looked up from the entries already printed, so parents have to precede
    // their children in the project. A root is at level 0, its child at 1 and a grandchild at 2,
    // which indents the grandchild's first line by 4 spaces and its details by 8.
    const std::size_t level = entry.parentSystemTag.empty() ? 0 : depth[entry.parentSystemTag] + 1;
    depth[entry.systemTag] = level;
    const auto state = states.find(entry.systemTag);
    console.Line(
        std::string(2 * level, ' ') + Narrow(entry.systemTag) + "  " + Narrow(entry.progId) +
        (entry.parentSystemTag.empty() ? "" : "  under channel '" + Narrow(entry.parentChannel) + "'"));
    // The state is added only for a system tag found in `states`, so an empty map prints the
    // stored project alone.
    console.Line(std::string(2 * level + 4, ' ') + "tag '" + Narrow(entry.tag) + "', bus address " +
                 std::to_string(entry.busAddress) + ", stored data set " +
                 std::to_string(entry.dataSet.size()) + " bytes" +
                 (state != states.end() ? ", state " + state->second : ""));
  }
}

}  // namespace frame
