// What several dtmframe commands share: the registry prepared, a frame host set up from the command
// line, and the information a DTM gives about itself.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "frame/app/commands.h"
#include "frame/host/dtm_catalog.h"
#include "frame/host/frame_host.h"
#include "frame/host/project_lock.h"
#include "frame/host/registration.h"

namespace frame {

// Prints what a registration removed and could not register.
void ReportRegistration(Console& console, const RegistrationResult& result);
// Registers what the registry does not know yet, so a fresh build works at once.
void PrepareRegistry(CommandContext& context);
std::unique_ptr<CFrameHost> MakeHost(CommandContext& context);
// Holds the project file for this command alone (see ProjectLock): a command that finds it held says
// so and waits up to --timeout for it. Once held, devices a command cut short left aside are put back
// (see RecoverDevicesAside), saying so. `readOnly`: the command writes nothing, and reads a project in
// a folder where it can make no lock file without one. `recovered`, when given, is set when devices
// left aside were dealt with.
std::unique_ptr<ProjectLock> LockProject(CommandContext& context, const std::string& path,
                                         bool readOnly = false, bool* recovered = nullptr);
// Holds the file a command writes a new project to, checked before and once held (see
// CheckNewProjectFile); a refusal once held does not claim that nothing changed when devices left
// aside were dealt with meanwhile.
std::unique_ptr<ProjectLock> LockNewProject(CommandContext& context, const std::string& path, bool force);
// A new project's devices start new. The simulated devices a replaced project kept (FILE.bus) are
// moved aside before the new project is saved, so that no moment pairs the new project with them: they
// come back when the save fails (or, when the command is cut short, with the next command), and are set
// apart once it is done, never removing devices another project may reach (see
// SetReplacedDevicesApart).
class ReplacedDevices {
 public:
  ReplacedDevices(CommandContext& context, const std::string& projectPath);
  ~ReplacedDevices();  // puts them back unless Forget ran
  ReplacedDevices(const ReplacedDevices&) = delete;
  ReplacedDevices& operator=(const ReplacedDevices&) = delete;
  void Forget();  // removes them, saying so

 private:
  CommandContext& context_;
  std::string project_;
  std::string path_;
  std::string aside_;  // where they wait; empty: there were none, or they are gone
};
// The registered DTM class of the ProgID; throws UsageError when none is registered or the class is
// no DTM (a control, a helper class).
com::ClassEntry RequireRegistered(const std::u16string& progId);

// "KRN40 (manufacturerId 78, deviceTypeId 3194, vendor Korlen, version 1.00, date 2017-04-07)"
std::string Describe(const DeviceTypeInfo& type);
// The information document of an instance; throws FrameError when it gives none.
DtmInfo InformationOf(DtmInstance& instance);
// The text of an exported variable of the DTM's parameter document ("QuillonAdd"), or nothing.
std::optional<std::u16string> ExportedVariableOf(DtmInstance& instance, const std::u16string& name);
// The bus address a communication DTM's master takes itself (QuillonDTM's QuillonAdd); a DTM that
// exports none has the usual master address, 2.
int MasterAddressOf(DtmInstance& master);

// The project as a tree, each DTM with its tag, bus address, stored size and (when given) its state.
void PrintTopology(Console& console, const Project& project,
                   const std::map<std::u16string, std::string>& states);

}  // namespace frame
