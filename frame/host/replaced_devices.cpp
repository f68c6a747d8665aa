#include "frame/host/replaced_devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "frame/host/device_values_file.h"
#include "frame/host/project_file.h"

namespace frame {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText() {
  return std::generic_category().message(errno);
}

// Birth times are taken where the file system keeps them, unless a test makes them unavailable.
std::atomic<bool> birthTimesIgnored{false};

// ".p.xml.bus.replaced-" and what tells the project file it belongs to from any other (see FileIdentity).
std::string AsidePrefix(const std::string& busPath) {
  return "." + fs::path(busPath).filename().string() + ".replaced-";
}

// A project file as its aside name records it, "INODE-SECONDS.NANOSECONDS-HASH": its inode number, the
// time that inode was made (the birth time where the file system keeps one, else the last change of
// the inode) and a hash of its content. A replacement is a new file written beside the old one, so it
// never has the old one's inode number; a file made after the old one went may get the number, never
// its birth time. Without birth times the change time moves with every touch, chmod or link of the
// old project, so there its content tells it from a later file. Names left by earlier versions lack
// the hash.
struct FileIdentity {
  std::uint64_t inode = 0;
  std::uint64_t seconds = 0;
  std::uint64_t nanoseconds = 0;
  std::optional<std::uint64_t> content;
  bool birth = false;  // the time is the birth time (known of a file, not of a name)
};

// FNV-1a (64 bits) of the file's bytes; nullopt when it cannot be read.
std::optional<std::uint64_t> ContentHashOf(const std::string& path) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(path, "project file");
  } catch (const ProjectFileError&) {
    return std::nullopt;
  }
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// The file `path` names, following links; nullopt when there is none. The content is hashed only
// when asked, as only a save and a file system without birth times need it.
std::optional<FileIdentity> IdentityOf(const std::string& path, bool withContent) {
  struct statx status {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME | STATX_CTIME, &status) != 0)
    return std::nullopt;
  FileIdentity identity;
  identity.birth = (status.stx_mask & STATX_BTIME) != 0 && !birthTimesIgnored;
  const struct statx_timestamp made = identity.birth ? status.stx_btime : status.stx_ctime;
  identity.inode = status.stx_ino;
  identity.seconds = static_cast<std::uint64_t>(made.tv_sec);
  identity.nanoseconds = made.tv_nsec;
  if (withContent) identity.content = ContentHashOf(path);
  return identity;
}

std::string AsideName(const FileIdentity& identity) {
  char name[80];
  std::snprintf(name, sizeof name, "%llu-%llu.%09llu", static_cast<unsigned long long>(identity.inode),
                static_cast<unsigned long long>(identity.seconds),
                static_cast<unsigned long long>(identity.nanoseconds));
  std::string text = name;
  if (identity.content) {
    std::snprintf(name, sizeof name, "-%016llx", static_cast<unsigned long long>(*identity.content));
    text += name;
  }
  return text;
}

// Whether `name` is an aside name of the prefix (so that no other file with a like name is touched),
// answering the identity it records.
std::optional<FileIdentity> RecordedProject(const std::string& name, const std::string& prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  const char* at = name.data() + prefix.size();
  const char* const end = name.data() + name.size();
  FileIdentity identity;
  const auto number = [&](std::uint64_t& into, char separator, int base) {
    const auto [stop, error] = std::from_chars(at, end, into, base);
    if (error != std::errc() || stop == at) return false;
    at = stop;
    if (separator == '\0') return at == end;
    if (at == end || *at != separator) return false;
    ++at;
    return true;
  };
  if (!number(identity.inode, '-', 10) || !number(identity.seconds, '.', 10)) return std::nullopt;
  if (number(identity.nanoseconds, '\0', 10)) return identity;  // an earlier version's
  if (at == end || *at != '-') return std::nullopt;
  ++at;
  std::uint64_t content = 0;
  if (end - at != 16 || !number(content, '\0', 16)) return std::nullopt;
  identity.content = content;
  return identity;
}

// Whether the project file at `path` is the one the aside name records.
bool StillInPlace(const FileIdentity& recorded, const std::string& path) {
  const std::optional<FileIdentity> current = IdentityOf(path, false);
  if (!current) return false;
  if (current->inode != recorded.inode) return false;  // the replacement, or another file
  const bool sameTime = current->seconds == recorded.seconds && current->nanoseconds == recorded.nanoseconds;
  if (current->birth || sameTime) return sameTime;
  // The old project's number, changed since: touched, or a later file that got the number.
  if (!recorded.content) return true;
  const std::optional<std::uint64_t> content = ContentHashOf(path);
  return !content || *content == *recorded.content;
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

constexpr char kKeptSuffix[] = ".replaced";
constexpr int kMostKept = 999;

// "p.xml.bus.replaced", "p.xml.bus.replaced-2", ...: where the devices of the `number`th replaced
// project are kept.
std::string KeptName(const std::string& bus, int number) {
  return bus + kKeptSuffix + (number == 1 ? std::string() : "-" + std::to_string(number));
}

// Renames `from` to the first free kept name beside `bus`, never over a file; answers the name, empty
// when it cannot.
std::string RenameToKeptName(const std::string& from, const std::string& bus) {
  for (int n = 1; n <= kMostKept; ++n) {
    const std::string kept = KeptName(bus, n);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
    if (errno != EEXIST) return {};
  }
  return {};
}

// The folders of a devices file's name and of each file its links lead through, in that order.
std::vector<fs::path> FoldersAlong(const std::string& bus) {
  constexpr int kMostLinks = 40;
  std::vector<fs::path> folders;
  const auto add = [&folders](const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code error;
    for (const fs::path& known : folders)
      if (fs::equivalent(known, folder, error)) return;
    folders.push_back(folder);
  };
  fs::path at(bus);
  add(at);
  std::error_code error;
  for (int hop = 0; hop < kMostLinks && fs::is_symlink(at, error); ++hop) {
    const fs::path next = fs::read_symlink(at, error);
    if (error) break;
    at = next.is_absolute() ? next : at.parent_path() / next;
    add(at);
  }
  return folders;
}

// The devices files beside the devices file `bus` or the files its links lead through (its other names,
// the files replacements kept, the ones set aside by a replacement cut short) that hold the identity
// `id`, each file once (by its first name) however many names it has.
std::vector<std::string> FindDevicesById(const std::string& bus, const std::string& id) {
  std::vector<std::string> found;
  std::set<std::pair<dev_t, ino_t>> files;
  for (const fs::path& folder : FoldersAlong(bus)) {
    std::vector<fs::path> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (it->path().filename().string().find(".bus") != std::string::npos) names.push_back(it->path());
    std::sort(names.begin(), names.end());
    for (const fs::path& name : names) {
      struct stat status {};
      if (lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) && DevicesIdOf(name.string()) == id &&
          files.insert({status.st_dev, status.st_ino}).second)
        found.push_back((folder == "." ? name.filename() : name).string());
    }
  }
  return found;
}

// Where the devices with the recorded identity are, for a refusal; `link`: the FILE.bus is a symbolic
// link. Copies of one devices file hold one identity: which of them holds the devices cannot be told.
std::string WhereKept(const std::vector<std::string>& found, bool link) {
  const std::string devices = "the devices it " + std::string(link ? "reached" : "held");
  const std::string afresh = "remove it to start the simulated devices afresh; nothing was changed";
  if (found.size() == 1)
    return devices + " are kept as " + found[0] + "; " +
           (link ? "link it to that file" : "put that file back") + ", or " + afresh;
  std::string names;
  for (const std::string& name : found) names += (names.empty() ? "" : ", ") + name;
  return devices + " are in one of " + names +
         ", which hold the same identity (copies of one devices file), and which of them holds them cannot "
         "be "
         "told; " +
         afresh;
}

}  // namespace

std::string SetReplacedDevicesApart(const std::string& aside, const std::string& bus,
                                    const std::string& whose) {
  struct stat status {};
  if (lstat(aside.c_str(), &status) != 0) return {};
  const std::string devices = "the simulated devices of " + whose;
  // A link is no devices: the file it points to stays, with the projects that share it.
  if (S_ISLNK(status.st_mode)) {
    if (unlink(aside.c_str()) != 0) return "cannot remove " + aside + ": " + ErrnoText();
    return "removed " + bus + ", " + devices + " (a symbolic link; the file it points to is kept)";
  }
  // Another name of the file (a hard link) keeps the devices for whoever uses it.
  if (status.st_nlink > 1) {
    if (unlink(aside.c_str()) != 0) return "cannot remove " + aside + ": " + ErrnoText();
    return "removed the name " + bus + " of " + devices + "; the file keeps them under its other name";
  }
  // The devices file of other projects may be a symbolic link to this one: their devices are kept.
  const std::string kept = RenameToKeptName(aside, bus);
  if (kept.empty()) return "kept " + devices + " in " + aside + ": cannot rename it (" + ErrnoText() + ")";
  SyncFolderOf(bus);
  return "kept " + devices + " as " + kept + ", out of the new project's way: a devices file of another " +
         "project that is a symbolic link to " + bus + " reaches them there no more; link it to " + kept +
         ", or remove " + kept + " when no project needs them";
}

std::string CheckProjectDevices(const std::string& projectPath, const std::string& recorded) {
  const std::string bus = DeviceValuesPath(projectPath);
  struct stat status {};
  const bool link = lstat(bus.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  const std::string target = FollowLinks(bus).string();
  const std::string named = "simulated devices file '" + bus + "'" +
                            (link ? " is a symbolic link to '" + target + "', which" : std::string());
  const std::vector<std::string> found =
      recorded.empty() ? std::vector<std::string>() : FindDevicesById(bus, recorded);
  if (Missing(target)) {
    // A file removed starts the devices afresh, under the recorded identity: the project's own next
    // devices file is the one it works with (also when a command was cut short after writing it and
    // before recording it); a link to nothing reached devices that are elsewhere now.
    if (!link) return recorded;
    if (!found.empty()) throw ProjectFileError(named + " leads to nothing: " + WhereKept(found, link));
    throw ProjectFileError(named +
                           " leads to nothing: the devices it reached are gone; link it to a devices file, "
                           "or remove it to start the simulated devices afresh; nothing was changed");
  }
  const std::string id = DevicesIdOf(bus);
  // A file without identity was written by hand or by an earlier version: it is taken as it is, and
  // keeps the recorded identity, so that other projects that share it still know it.
  if (id.empty()) return recorded;
  if (recorded.empty() || id == recorded) return id;
  throw ProjectFileError(named + " was made anew since the project last worked: " +
                         (found.empty() ? "the devices it worked with are not found beside it; remove it to "
                                          "start the simulated devices afresh; nothing was changed"
                                        : WhereKept(found, link)));
}

void IgnoreBirthTimesForTests(bool ignore) {
  birthTimesIgnored = ignore;
}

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
  const std::optional<FileIdentity> identity = IdentityOf(FollowLinks(projectPath).string(), true);
  if (!identity) throw ProjectFileError(cannot + "project '" + projectPath + "': " + ErrnoText());
  const std::string aside =
      (fs::path(bus).parent_path() / (AsidePrefix(bus) + AsideName(*identity))).string();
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

namespace {

// The devices files (or links) that replacements of the project cut short left aside, with the
// project file each records.
std::vector<std::pair<std::string, FileIdentity>> FoundAside(const std::string& bus) {
  const std::string prefix = AsidePrefix(bus);
  std::vector<std::pair<std::string, FileIdentity>> found;
  std::error_code error;
  const fs::path folder = fs::path(bus).parent_path().empty() ? fs::path(".") : fs::path(bus).parent_path();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::optional<FileIdentity> recorded = RecordedProject(it->path().filename().string(), prefix);
    struct stat status {};
    if (recorded && lstat(it->path().c_str(), &status) == 0 &&
        (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)))
      found.emplace_back((fs::path(bus).parent_path() / it->path().filename()).string(), *recorded);
  }
  return found;
}

}  // namespace

std::vector<std::string> DevicesAside(const std::string& projectPath) {
  std::vector<std::string> paths;
  for (auto& [aside, recorded] : FoundAside(DeviceValuesPath(projectPath))) paths.push_back(aside);
  return paths;
}

std::vector<std::string> RecoverDevicesAside(const std::string& projectPath) {
  const fs::path project = FollowLinks(projectPath);
  const std::string bus = DeviceValuesPath(projectPath);
  std::vector<std::string> said;
  const std::vector<std::pair<std::string, FileIdentity>> found = FoundAside(bus);
  std::error_code gone;
  const bool projectGone = !fs::exists(project, gone) && !gone;
  for (const auto& [aside, recorded] : found) {
    // The new project is in place (or none, when the user removed the project): what the cut-short
    // command was to set apart goes so now, never in front of a project it is not of.
    if (projectGone || !StillInPlace(recorded, project.string())) {
      const std::string whose = projectGone ? projectPath + " (a project that is gone)"
                                            : "the project that " + projectPath + " replaced";
      if (std::string line = SetReplacedDevicesApart(aside, bus, whose); !line.empty())
        said.push_back(line + " (left aside by a command cut short)");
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
