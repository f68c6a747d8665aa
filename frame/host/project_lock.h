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

namespace frame {

class ProjectLock {
 public:
  // Told once per file found held, with its name ("project file 'p.xml'").
  using Waiting = std::function<void(const std::string& held)>;

  // Takes the locks of the project and of its devices file, waiting up to `wait` in all for other
  // holders; `waiting` runs once for each found held. Once held, removes the temporary files that saves
  // of the project and of its FILE.bus cut short left. Throws ProjectFileError naming the file when the
  // wait ends or a lock file cannot be made (one beside the devices file is then done without, as no
  // save of it can be made there either). A command that writes nothing (`readOnly`) reads a project in a
  // folder where this user can make no lock file without one: it then holds nothing (Holds), and removes
  // nothing.
  ProjectLock(const std::string& projectPath, std::chrono::milliseconds wait, const Waiting& waiting = {},
              bool readOnly = false);
  ~ProjectLock();  // removes the lock file and lets the next holder in
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;

  const std::string& LockPath() const { return lockPath_; }
  bool Holds() const { return fd_ >= 0; }

 private:
  std::string lockPath_;
  int fd_ = -1;
  std::string devicesLockPath_;  // beside the project's devices file, or where its links lead
  int devicesFd_ = -1;
};

// "p.xml.lock" beside the file `projectPath` names once its links are followed.
std::string ProjectLockPath(const std::string& projectPath);

}  // namespace frame
