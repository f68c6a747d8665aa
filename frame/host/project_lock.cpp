#include "frame/host/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "frame/host/device_values_file.h"
#include "frame/host/project_file.h"
#include "timing/clock.h"

namespace frame {
namespace {

// How often a waiting command looks whether the holder is done.
constexpr std::chrono::milliseconds kRetry{20};

std::string ErrnoText() {
  return std::generic_category().message(errno);
}

// Whether `fd` is still the file at `path`: a holder removes the lock file as it lets go, so a lock
// taken on a removed file holds nothing.
bool StillAt(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Opens the lock file read-only: a lock needs no write access (flock works on any descriptor), so a
// lock file another user made shuts out nobody who may read it. A missing one is made with the
// permission bits of the file `like` names (the project's; a new project's 0644), whatever the umask,
// and its owner where the process may give it: who may use the file may use its lock.
int OpenLockFile(const std::string& lockPath, const std::string& like) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
  const int fd = open(lockPath.c_str(), kFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  const NewFile owner = BesideProject(like);
  const auto mode = static_cast<mode_t>(owner.mode);
  const int made = open(lockPath.c_str(), kFlags | O_CREAT | O_EXCL, mode);
  if (made >= 0) {
    if (fchown(made, owner.uid, owner.gid) != 0) {
      // Not ours to give: the mode alone lets the file's users in.
    }
    fchmod(made, mode);
    return made;
  }
  // Another command made it meanwhile.
  return errno == EEXIST ? open(lockPath.c_str(), kFlags) : made;
}

// After OpenLockFile failed: whether that is because there is no lock file and this user may not make
// one in the folder (nor may write the project there, so a command of this user only reads it).
bool NoLockFileCanBeMade(const std::string& lockPath) {
  const int error = errno;
  const bool none = (error == EACCES || error == EPERM || error == EROFS) &&
                    access(lockPath.c_str(), F_OK) != 0 && errno == ENOENT;
  errno = error;  // for the message when it is not so
  return none;
}

// Takes the advisory lock on `lockPath`, waiting for another holder until `deadline`; answers its
// descriptor, or -1 when `optional` and this user can make no lock file there. A lock file made takes
// the permissions of the file `like` names; `held` names the file the lock guards in the messages.
int TakeLock(const std::string& lockPath, const std::string& like, const std::string& held,
             timing::TimePoint deadline, std::chrono::milliseconds wait, const ProjectLock::Waiting& waiting,
             bool optional) {
  bool told = false;
  for (;;) {
    const int fd = OpenLockFile(lockPath, like);
    if (fd < 0 && optional && NoLockFileCanBeMade(lockPath)) return -1;
    if (fd < 0) throw ProjectFileError("cannot lock " + held + ": '" + lockPath + "': " + ErrnoText());
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (StillAt(fd, lockPath)) return fd;
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      const std::string why = ErrnoText();
      close(fd);
      throw ProjectFileError("cannot lock " + held + ": '" + lockPath + "': " + why);
    } else if (!told && waiting) {
      told = true;
      waiting(held);
    }
    close(fd);
    if (timing::Now() >= deadline)
      throw ProjectFileError(held + " is still in use by another command after " +
                             std::to_string(wait.count()) + " ms; nothing was done");
    timing::SleepFor(kRetry);
  }
}

// Removed while held: a waiter that opened it finds it gone (StillAt) and opens the next one.
void Release(const std::string& lockPath, int fd) {
  if (fd < 0) return;
  unlink(lockPath.c_str());
  close(fd);
}

}  // namespace

std::string ProjectLockPath(const std::string& projectPath) {
  return FollowLinks(projectPath).string() + ".lock";
}

ProjectLock::ProjectLock(const std::string& projectPath, std::chrono::milliseconds wait,
                         const Waiting& waiting, bool readOnly, const std::function<void()>& onceHeld)
    : lockPath_(ProjectLockPath(projectPath)) {
  const auto deadline = timing::Now() + wait;
  fd_ = TakeLock(lockPath_, projectPath, "project file '" + projectPath + "'", deadline, wait, waiting,
                 readOnly);
  try {
    // Held even without the project's lock: a command that may not write beside the project may still
    // write the devices file its link leads to.
    bool devicesHeld = HoldDevicesFile(projectPath, deadline, wait, waiting);
    if (fd_ < 0) return;
    if (onceHeld) {
      onceHeld();
      // What it put back may be a link to another file, which is held as well.
      devicesHeld = HoldDevicesFile(projectPath, deadline, wait, waiting);
    }
    // No save of the project or of its devices is under way now: what one cut short left goes.
    RemoveLeftoverSaves(projectPath);
    if (devicesHeld) RemoveLeftoverSaves(DeviceValuesPath(projectPath));
  } catch (...) {
    ReleaseAll();
    throw;
  }
}

bool ProjectLock::HoldDevicesFile(const std::string& projectPath, timing::TimePoint deadline,
                                  std::chrono::milliseconds wait, const Waiting& waiting) {
  // Projects whose FILE.bus are links to one devices file write it in turn: the lock is taken beside
  // the file the links reach. Where this user can make no file, no save of the devices is possible
  // either, and none is guarded; nor is a file that is no devices file (the command refuses it), so
  // that no lock file is made or removed beside a file of someone else's.
  const std::string devices = DeviceValuesPath(projectPath);
  const std::string devicesLock = ProjectLockPath(devices);
  if (devicesLock == lockPath_) return false;
  for (const auto& [path, fd] : devicesLocks_)
    if (path == devicesLock) return true;
  std::error_code error;
  const bool made = std::filesystem::exists(FollowLinks(devices), error);
  if (made && !HoldsStoredDevices(FollowLinks(devices).string())) return false;
  // Made like the devices file, so that it shuts out no user who may write that (other projects' users
  // too); like the project while there is none, as the devices file will be.
  const int fd = TakeLock(devicesLock, made ? devices : projectPath,
                          "simulated devices file '" + devices + "'", deadline, wait, waiting, true);
  if (fd < 0) return false;
  devicesLocks_.emplace_back(devicesLock, fd);
  return true;
}

void ProjectLock::ReleaseAll() {
  for (auto held = devicesLocks_.rbegin(); held != devicesLocks_.rend(); ++held)
    Release(held->first, held->second);
  devicesLocks_.clear();
  Release(lockPath_, fd_);
  fd_ = -1;
}

ProjectLock::~ProjectLock() {
  ReleaseAll();
}

}  // namespace frame
