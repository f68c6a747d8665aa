/*
 * Turns a folder of shared libraries into entries of the class registry and drops entries whose
 * library is gone. Both entry points clean the registry first, then list the folder and register
 * either the whole list or just the paths the registry did not name. Paths are compared as text,
 * so the listing and the registry side are both normalized. A module that fails is reported in the
 * result, while a registry that cannot be used ends the call with a FrameError.
 */
#include "frame/host/registration.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "com/registry.h"
#include "com/text.h"
#include "frame/host/frame_error.h"

#ifndef KRN_FRAME_MODULE_DIR
#define KRN_FRAME_MODULE_DIR "modules"
#endif

namespace frame {
namespace fs = std::filesystem;

std::string ModuleDirectory() {
  const char* fromEnvironment = std::getenv("KRN_MODULE_DIR");
  // A variable set to the empty string counts as unset, here and in ModuleDirectoryProblem.
  return fromEnvironment && *fromEnvironment ? fromEnvironment : KRN_FRAME_MODULE_DIR;
}

std::string ModuleDirectoryProblem() {
  const std::string directory = ModuleDirectory();
  std::error_code error;
  if (fs::is_directory(directory, error)) return {};
  const char* fromEnvironment = std::getenv("KRN_MODULE_DIR");
  return (fromEnvironment && *fromEnvironment ? "KRN_MODULE_DIR names no folder: '"
                                              : "the module folder is missing: '") +
         directory + "'" +
         (error && error != std::errc::no_such_file_or_directory ? " (" + error.message() + ")" : "");
}

std::vector<std::string> ModuleFiles(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code error;
  // A folder that cannot be opened gives the end iterator, so the answer is an empty list and not
  // an exception.
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    // The extension must match exactly: "a.so" is taken, "a.so.1" has the extension ".1" and is
    // passed over.
    if (it->is_regular_file(error) && it->path().extension() == ".so")
      files.push_back(fs::absolute(it->path()).lexically_normal().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

// Registration writes the registry file by temporary file, rename and a lock file beside it: its
// folder must take new files. One message naming the file instead of a failure per module.
void CheckRegistryWritable() {
  const std::string path = com::Registry().path();
  // A bare file name has an empty parent path, which access would reject, so "." stands for the
  // current folder.
  const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    throw FrameError("cannot write the class registry '" + path + "': folder '" + folder.string() + "': " +
                     std::generic_category().message(errno) + " (KRN_REGISTRY names the registry file)");
}

RegistrationResult Register(const std::vector<std::string>& modules) {
  RegistrationResult result;
  // With nothing to register the check is skipped, so a frame whose modules are all known can
  // start with a registry folder it may not write.
  if (!modules.empty()) CheckRegistryWritable();
  for (const std::string& module : modules) {
    const HRESULT hr = com::RegisterModule(module);
    if (SUCCEEDED(hr)) {
      result.registered.push_back(module);
    } else {
      const std::string reason = com::LastModuleError();
      result.failures.emplace_back(module,
                                   reason.empty() ? "DllRegisterServer answered " + HResultText(hr) : reason);
    }
  }
  return result;
}

}  // namespace

// Removes the classes whose module file is gone; answers the module paths of the classes that stay.
std::set<std::string> DropStaleClasses(std::vector<std::string>& removed) {
  std::set<std::string> known;
  try {
    com::Registry registry;
    for (const com::ClassEntry& entry : registry.All()) {
      std::error_code error;
      if (fs::exists(entry.modulePath, error)) {
        // A set, since several classes may live in one module.
        known.insert(fs::path(entry.modulePath).lexically_normal().string());
      } else {
        registry.Remove(entry.clsid);
        removed.push_back(Narrow(entry.progId));
      }
    }
  } catch (const std::exception& e) {
    throw FrameError(std::string("cannot use the class registry: ") + e.what());
  }
  return known;
}

RegistrationResult RegisterModules(const std::string& directory) {
  std::vector<std::string> removed;
  DropStaleClasses(removed);
  RegistrationResult result = Register(ModuleFiles(directory));
  result.removed = std::move(removed);
  return result;
}

RegistrationResult EnsureRegistered(const std::string& directory) {
  std::vector<std::string> removed;
  const std::set<std::string> known = DropStaleClasses(removed);
  std::vector<std::string> missing;
  for (const std::string& module : ModuleFiles(directory))
    if (!known.contains(module)) missing.push_back(module);
  RegistrationResult result = Register(missing);
  result.removed = std::move(removed);
  return result;
}

}  // namespace frame
