#include "frame/host/replaced_devices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "frame/host/device_values_file.h"
#include "frame/host/project_file.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText() {
  return std::generic_category().message(errno);
}

// ".p.xml.bus.replaced-" and the inode number of the project file it belongs to: a replaced project's
// file stays that inode until the new one is renamed over it, and the new one has been made while the
// old one still held its number.
std::string AsidePrefix(const std::string& busPath) {
  return "." + fs::path(busPath).filename().string() + ".replaced-";
}

std::string AsidePath(const std::string& busPath, ino_t project) {
  return (fs::path(busPath).parent_path() / (AsidePrefix(busPath) + std::to_string(project))).string();
}

// The inode number an aside name records; false for a name that is none.
bool RecordedProject(const std::string& name, const std::string& prefix, ino_t& project) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  const char* end = name.data() + name.size();
  std::uint64_t number = 0;
  const auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, number);
  if (error != std::errc() || stop != end) return false;
  project = static_cast<ino_t>(number);
  return true;
}

bool Missing(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

void CheckDevicesOfNewProject(const std::string& projectPath) {
  const std::string bus = DeviceValuesPath(projectPath);
  struct stat status {};
  if (lstat(bus.c_str(), &status) != 0) {
    if (errno == ENOENT) return;
    throw ProjectFileError("cannot look at simulated devices file '" + bus + "': " + ErrnoText());
  }
  const std::string refused = "simulated devices file '" + bus + "' ";
  struct stat project {};
  if (stat(FollowLinks(projectPath).c_str(), &project) != 0)
    throw ProjectFileError(refused + "is there without a project '" + projectPath +
                           "' to replace: a new project starts with new devices, and only the devices file "
                           "of a project it replaces is removed; move it away; nothing was changed");
  if (!HoldsStoredDevices(bus))
    throw ProjectFileError(refused +
                           (S_ISLNK(status.st_mode) ? "is a symbolic link to no simulated devices file"
                                                    : "holds no simulated devices") +
                           ", so it is left alone; move it away to replace the project; nothing was changed");
}

std::string MoveDevicesAside(const std::string& projectPath) {
  const std::string bus = DeviceValuesPath(projectPath);
  if (Missing(bus)) return {};
  const std::string cannot = "cannot move simulated devices file '" + bus + "' aside: ";
  struct stat project {};
  if (stat(FollowLinks(projectPath).c_str(), &project) != 0)
    throw ProjectFileError(cannot + "project '" + projectPath + "': " + ErrnoText());
  const std::string aside = AsidePath(bus, project.st_ino);
  // Under the project's lock no other command moves one; one left because its place was taken stays.
  if (!Missing(aside)) throw ProjectFileError(cannot + "'" + aside + "' is there already");
  if (rename(bus.c_str(), aside.c_str()) != 0) throw ProjectFileError(cannot + ErrnoText());
  SyncFolderOf(bus);
  return aside;
}

std::string PutDevicesBack(const std::string& projectPath, const std::string& aside) {
  const std::string bus = DeviceValuesPath(projectPath);
  if (!Missing(bus)) return "'" + bus + "' is there";
  if (rename(aside.c_str(), bus.c_str()) != 0) return ErrnoText();
  SyncFolderOf(bus);
  return {};
}

std::vector<std::string> RecoverDevicesAside(const std::string& projectPath) {
  const fs::path project = FollowLinks(projectPath);
  const std::string bus = DeviceValuesPath(projectPath);
  const std::string prefix = AsidePrefix(bus);
  std::vector<std::string> said;
  std::vector<std::pair<std::string, ino_t>> found;
  std::error_code error;
  const fs::path folder = fs::path(bus).parent_path().empty() ? fs::path(".") : fs::path(bus).parent_path();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    ino_t recorded = 0;
    struct stat status {};
    if (RecordedProject(it->path().filename().string(), prefix, recorded) &&
        lstat(it->path().c_str(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)))
      found.emplace_back(it->path().string(), recorded);
  }
  for (const auto& [aside, recorded] : found) {
    struct stat current {};
    if (stat(project.c_str(), &current) == 0 && current.st_ino != recorded) {
      // The new project is in place: what the cut-short command was to remove goes now.
      if (unlink(aside.c_str()) == 0)
        said.push_back("removed " + aside + ", the simulated devices of the project that " + projectPath +
                       " replaced (left by a command cut short)");
      continue;
    }
    const std::string failure = PutDevicesBack(projectPath, aside);
    said.push_back(failure.empty() ? "put back " + bus + ", the simulated devices of " + projectPath +
                                         ", which a command cut short while replacing the project had "
                                         "moved aside"
                                   : "kept " + aside + ", the simulated devices of " + projectPath +
                                         " that a command cut short had moved aside: cannot put them back (" +
                                         failure + ")");
  }
  if (!said.empty()) SyncFolderOf(bus);
  return said;
}

}  // namespace frame
