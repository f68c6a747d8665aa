// The hold of one command on a project file from load to save, across processes: an advisory lock
// (flock) on a lock file beside the file the path names once its links are followed, so that two
// paths to one project share it. A second command waits for the first, bounded; it never loads a
// project that another command is about to save over.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace frame {

class ProjectLock {
 public:
  // Takes the lock, waiting up to `wait` for another holder; `waiting` runs once when the lock is
  // held by another. Once held, removes the temporary files that saves of the project and of its
  // FILE.bus cut short left. Throws ProjectFileError naming the project when the wait ends or the lock
  // file cannot be made. A command that writes nothing (`readOnly`) reads a project in a folder where
  // this user can make no lock file without one: it then holds nothing (Holds), and removes nothing.
  ProjectLock(const std::string& projectPath, std::chrono::milliseconds wait,
              const std::function<void()>& waiting = {}, bool readOnly = false);
  ~ProjectLock();  // removes the lock file and lets the next holder in
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;

  const std::string& LockPath() const { return lockPath_; }
  bool Holds() const { return fd_ >= 0; }

 private:
  std::string lockPath_;
  int fd_ = -1;
};

// "p.xml.lock" beside the file `projectPath` names once its links are followed.
std::string ProjectLockPath(const std::string& projectPath);

}  // namespace frame
