// Registration of the built modules into the class registry, as an installer runs each in-process
// server's DllRegisterServer. Every module file of the module folder is a server to register; test
// modules are built elsewhere.
#pragma once

#include <string>
#include <vector>

namespace frame {

// The module folder: KRN_MODULE_DIR when set, else the build's folder.
std::string ModuleDirectory();
// Empty when the module folder is one; else what is wrong ("KRN_MODULE_DIR names no folder: '...'").
std::string ModuleDirectoryProblem();
// The module files (*.so) of the folder, sorted by name; none when the folder does not exist.
std::vector<std::string> ModuleFiles(const std::string& directory);

struct RegistrationResult {
  std::vector<std::string> registered;                        // module paths
  std::vector<std::string> removed;                           // ProgIDs whose module file is gone
  std::vector<std::pair<std::string, std::string>> failures;  // module path, reason
};

// Registers every module of the folder into the registry file (com::Registry::DefaultPath()). Both
// calls first drop the classes whose module file no longer exists, which no frame could create.
RegistrationResult RegisterModules(const std::string& directory);
// Registers the modules that the registry does not yet name as the home of a class: what a frame
// does on first use, so a fresh build works without a separate step.
RegistrationResult EnsureRegistered(const std::string& directory);

}  // namespace frame
