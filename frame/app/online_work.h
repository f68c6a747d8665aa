// The device DTM that request, upload and download work on, placed online: a new instance (by ProgID)
// that is thrown away at the end, or a DTM of a project (by number or tag) whose project is saved
// when a data set changed.
#pragma once

#include <memory>
#include <string>

#include "frame/app/commands.h"
#include "frame/host/frame_host.h"
#include "frame/host/project_lock.h"

namespace frame {

// The requests every device DTM of the family answers itself, not through a page on its worker.
inline constexpr long kReadOnlineState = 90;   // the state at once, then an empty reply from the worker
inline constexpr long kReadOfflineView = 91;   // the offline data set at once
inline constexpr long kWriteOfflineSave = 92;  // stored at once, no reply

// What a command does to its project. A transfer is there to change a data set or a device: a project
// it cannot save is refused before the bus work. A request may change nothing: it reads a project it
// may not write, and fails only when it would have had to write it.
enum class ProjectUse { Changes, MayOnlyRead };

class OnlineWork {
 public:
  // Throws UsageError for a target that is no registered device DTM or not in the project, FrameError
  // when the work cannot start.
  OnlineWork(CommandContext& context, const std::string& target, ProjectUse use = ProjectUse::Changes);
  ~OnlineWork();
  OnlineWork(const OnlineWork&) = delete;
  OnlineWork& operator=(const OnlineWork&) = delete;

  CFrameHost& Host() { return *host_; }
  DtmInstance& Instance() { return *instance_; }

  // Waits until the DTM's connect to its device has run (a read of its online state queues behind
  // it); answers whether the DTM is online, and says so when it is not.
  bool WaitForConnect();
  // Keeps the simulated devices' values beside the project when a device changed, saves the project
  // when the work succeeded and a data set differs from the stored one (a failed work writes no
  // project), lets the project go and releases every DTM. A file this command may not write and would
  // have had to write fails it, naming the file and what is not kept.
  void Finish(bool succeeded);

 private:
  void OpenFromProject(const std::string& target);
  // Writes the project's simulated devices when a device changed.
  void KeepDevices();
  // Saves the project when the work succeeded and a data set changed.
  void SaveProject(bool succeeded);
  // Writes the project as loaded with the identity of its devices file, saying so.
  void RecordDevicesFile();
  void PlaceNew(const std::string& progId);
  // Says when the DTM's device stopped answering: the channels report that only as a communication
  // error ("unknownError").
  void SayUnanswered();

  CommandContext& context_;
  ProjectUse use_;
  std::string projectRefusal_;  // why the project file may not be written; empty: it may
  std::string devicesRefusal_;  // the same for its FILE.bus
  std::unique_ptr<CFrameHost> host_;
  DtmInstance* instance_ = nullptr;
  std::unique_ptr<ProjectLock> lock_;  // held from load to save
  Project stored_;                     // as loaded; empty without a project
  StoredDevices devices_;              // the project's simulated devices as loaded or last kept
  std::string devicesId_;              // the identity of its FILE.bus as loaded or last kept; empty: none
  bool finished_ = false;
  com::Bytes newDataSet_;  // of a new instance, before the work
};

// The system tag a command-line target names in the project: "2" and "DTM2" name DTM2, anything else
// is a tag. Throws UsageError when no DTM or more than one matches.
std::u16string FindProjectDtm(const Project& project, const std::string& target);

}  // namespace frame
