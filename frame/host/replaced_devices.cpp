#include "frame/host/replaced_devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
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

// ".p.xml.bus.replaced-" and what tells the project file it belongs to from any other: its inode number
// and the time that inode was made (the birth time where the file system keeps one, else the last
// change of the inode, which no command of ours makes while the project stands). A file made after the
// replaced project went may get its number again, never its time.
std::string AsidePrefix(const std::string& busPath) {
  return "." + fs::path(busPath).filename().string() + ".replaced-";
}

// "INODE-SECONDS.NANOSECONDS" of the file `path` names, following links; empty when there is none.
std::string IdentityOf(const std::string& path) {
  struct statx status {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME | STATX_CTIME, &status) != 0) return {};
  const struct statx_timestamp made = (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_ctime;
  char identity[64];
  std::snprintf(identity, sizeof identity, "%llu-%lld.%09u", static_cast<unsigned long long>(status.stx_ino),
                static_cast<long long>(made.tv_sec), static_cast<unsigned>(made.tv_nsec));
  return identity;
}

// Whether `name` is an aside name of the prefix (so that no other file with a like name is touched),
// answering the identity it records.
bool RecordedProject(const std::string& name, const std::string& prefix, std::string& identity) {
  if (!name.starts_with(prefix)) return false;
  identity = name.substr(prefix.size());
  const char* at = identity.data();
  const char* const end = at + identity.size();
  for (const char separator : {'-', '.', '\0'}) {
    std::uint64_t number = 0;
    const auto [stop, error] = std::from_chars(at, end, number);
    if (error != std::errc()) return false;
    if (separator == '\0') return stop == end;
    if (stop == end || *stop != separator) return false;
    at = stop + 1;
  }
  return false;
}

// What stands at a devices file's name that holds no devices (its lstat mode), for the refusal.
std::string WhatIsThereInstead(mode_t mode) {
  if (S_ISLNK(mode)) return "is a symbolic link to no simulated devices file";
  if (S_ISREG(mode)) return "holds no simulated devices";
  return std::string("is ") + KindOf(mode) + ", not a simulated devices file";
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
    throw ProjectFileError(refused + WhatIsThereInstead(status.st_mode) +
                           ", so it is left alone; move it away to replace the project; nothing was changed");
}

std::string MoveDevicesAside(const std::string& projectPath) {
  const std::string bus = DeviceValuesPath(projectPath);
  if (Missing(bus)) return {};
  const std::string cannot = "cannot move simulated devices file '" + bus + "' aside: ";
  const std::string identity = IdentityOf(FollowLinks(projectPath).string());
  if (identity.empty()) throw ProjectFileError(cannot + "project '" + projectPath + "': " + ErrnoText());
  const std::string aside = (fs::path(bus).parent_path() / (AsidePrefix(bus) + identity)).string();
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
  std::vector<std::pair<std::string, std::string>> found;
  std::error_code error;
  const fs::path folder = fs::path(bus).parent_path().empty() ? fs::path(".") : fs::path(bus).parent_path();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string recorded;
    struct stat status {};
    if (RecordedProject(it->path().filename().string(), prefix, recorded) &&
        lstat(it->path().c_str(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)))
      found.emplace_back((fs::path(bus).parent_path() / it->path().filename()).string(), recorded);
  }
  for (const auto& [aside, recorded] : found) {
    if (const std::string current = IdentityOf(project.string()); !current.empty() && current != recorded) {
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
