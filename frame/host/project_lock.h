// The hold of one command on a project file from load to save, across processes: an advisory lock
// (flock) on a lock file beside the file the path names once its links are followed, so that two
// paths to one project share it. A second command waits for the first, bounded; it never loads a
// project that another command is about to save over. It holds the project's devices file (FILE.bus)
// as well, by a second lock file beside the file its links lead to ("p.xml.bus.lock"), so that
// projects whose FILE.bus are links to one devices file write it in turn.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "timing/clock.h"

namespace frame {

class ProjectLock {
 public:
  // Told once per file found held, with its name ("project file 'p.xml'").
  using Waiting = std::function<void(const std::string& held)>;

  // Takes the locks of the project and of its devices file, waiting up to `wait` in all for other
  // holders; `waiting` runs once for each found held. Once the project is held, runs `onceHeld` (which
  // may put back a FILE.bus that leads elsewhere: the file it leads to is then held too) and removes the
  // temporary files that saves of the project and of its FILE.bus cut short left. Throws
  // ProjectFileError naming the file when the wait ends or a lock file cannot be made (one beside the
  // devices file is then done without, as no save of it can be made there either). A command that
  // writes nothing to the project (`readOnly`) reads a project in a folder where this user can make no
  // lock file without its lock: it then holds no project (Holds), runs nothing and removes nothing, but
  // still holds the devices file its FILE.bus leads to where it can, as it may write that.
  ProjectLock(const std::string& projectPath, std::chrono::milliseconds wait, const Waiting& waiting = {},
              bool readOnly = false, const std::function<void()>& onceHeld = {});
  ~ProjectLock();  // removes the lock files and lets the next holder in
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;

  const std::string& LockPath() const { return lockPath_; }
  bool Holds() const { return fd_ >= 0; }

 private:
  // Holds the devices file FILE.bus leads to now, unless held already; answers whether it is held.
  bool HoldDevicesFile(const std::string& projectPath, timing::TimePoint deadline,
                       std::chrono::milliseconds wait, const Waiting& waiting);
  void ReleaseAll();

  std::string lockPath_;
  int fd_ = -1;
  // Beside the devices files FILE.bus led to, the one it leads to last.
  std::vector<std::pair<std::string, int>> devicesLocks_;
};

// "p.xml.lock" beside the file `projectPath` names once its links are followed.
std::string ProjectLockPath(const std::string& projectPath);

}  // namespace frame
