#include "frame/host/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
// project's permission bits (a new project's 0644), whatever the umask, and its owner where the
// process may give it: who may use the project may use its lock.
int OpenLockFile(const std::string& lockPath, const std::string& projectPath) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
  const int fd = open(lockPath.c_str(), kFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  const NewFile like = BesideProject(projectPath);
  const auto mode = static_cast<mode_t>(like.mode);
  const int made = open(lockPath.c_str(), kFlags | O_CREAT | O_EXCL, mode);
  if (made >= 0) {
    if (fchown(made, like.uid, like.gid) != 0) {
      // Not ours to give: the mode alone lets the project's users in.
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

}  // namespace

std::string ProjectLockPath(const std::string& projectPath) {
  return FollowLinks(projectPath).string() + ".lock";
}

ProjectLock::ProjectLock(const std::string& projectPath, std::chrono::milliseconds wait,
                         const std::function<void()>& waiting, bool readOnly)
    : lockPath_(ProjectLockPath(projectPath)) {
  const auto deadline = timing::Now() + wait;
  bool told = false;
  for (;;) {
    fd_ = OpenLockFile(lockPath_, projectPath);
    if (fd_ < 0 && readOnly && NoLockFileCanBeMade(lockPath_)) return;
    if (fd_ < 0)
      throw ProjectFileError("cannot lock project file '" + projectPath + "': '" + lockPath_ +
                             "': " + ErrnoText());
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      if (StillAt(fd_, lockPath_)) {
        // No save of the project is under way now: what one cut short left goes.
        RemoveLeftoverSaves(projectPath);
        RemoveLeftoverSaves(DeviceValuesPath(projectPath));
        return;
      }
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      const std::string why = ErrnoText();
      close(fd_);
      throw ProjectFileError("cannot lock project file '" + projectPath + "': '" + lockPath_ + "': " + why);
    } else if (!told && waiting) {
      told = true;
      waiting();
    }
    close(fd_);
    fd_ = -1;
    if (timing::Now() >= deadline)
      throw ProjectFileError("project file '" + projectPath + "' is still in use by another command after " +
                             std::to_string(wait.count()) + " ms; nothing was done");
    timing::SleepFor(kRetry);
  }
}

ProjectLock::~ProjectLock() {
  if (fd_ < 0) return;  // held nothing
  // Removed while held: a waiter that opened it finds it gone (StillAt) and opens the next one.
  unlink(lockPath_.c_str());
  close(fd_);
}

}  // namespace frame
