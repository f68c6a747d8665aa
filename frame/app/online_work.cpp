#include "frame/app/online_work.h"

#include <filesystem>
#include <functional>

#include "com/registry.h"
#include "com/text.h"
#include "frame/app/command_support.h"
#include "frame/app/control_session.h"
#include "frame/app/project_layout.h"
#include "frame/host/frame_error.h"
#include "frame/host/replaced_devices.h"

namespace frame {
namespace {

constexpr char16_t kCommunicationDtm[] = u"QuillonDTM.DTMCore.1";

// The registered class of a ProgID that request, upload and download can work on.
void RequireDeviceDtm(const std::u16string& progId) {
  if (!IsDeviceDtm(RequireRegistered(progId)))
    throw UsageError(Narrow(progId) +
                     " is a communication DTM, not a device DTM: request, upload and download work on the "
                     "DTM of a device");
}

void PrintPlace(CFrameHost& host, DtmInstance& device) {
  DtmInstance* master = host.Find(device.entry.parentSystemTag);
  host.GetConsole().Line(device.Label() +
                         (master ? " under " + master->Label() + " channel '" +
                                       Narrow(device.entry.parentChannel) + "', bus address "
                                 : std::string(" on the simulated channel, bus address ")) +
                         std::to_string(device.entry.busAddress));
}

}  // namespace

std::u16string FindProjectDtm(const Project& project, const std::string& target) {
  const std::u16string wanted = com::FromUtf8(target);
  const bool number = !target.empty() && target.find_first_not_of("0123456789") == std::string::npos;
  const std::u16string systemTag = number ? u"DTM" + wanted : wanted;
  std::vector<const ProjectEntry*> byTag;
  for (const ProjectEntry& entry : project.entries) {
    if (entry.systemTag == systemTag) return entry.systemTag;
    if (entry.tag == wanted) byTag.push_back(&entry);
  }
  if (byTag.size() == 1) return byTag.front()->systemTag;
  std::string known;
  for (const ProjectEntry& entry : project.entries)
    known += (known.empty() ? "" : ", ") + Narrow(entry.systemTag) + " (tag '" + Narrow(entry.tag) + "')";
  if (byTag.empty()) throw UsageError("the project holds no DTM '" + target + "'; it holds " + known);
  throw UsageError("the tag '" + target + "' names several DTMs of the project; give its number: " + known);
}

OnlineWork::OnlineWork(CommandContext& context, const std::string& target, ProjectUse use)
    : context_(context), use_(use), host_(MakeHost(context)) {
  if (context.projectPath.empty())
    PlaceNew(target);
  else
    OpenFromProject(target);
}

OnlineWork::~OnlineWork() {
  // Work that ended early still leaves the devices as it left them, kept once the released DTMs
  // make no access any more.
  host_->ReleaseAll();
  if (!finished_ && lock_) {
    try {
      KeepDevices();
    } catch (const std::exception& e) {
      context_.console.Error(std::string("dtmframe: ") + e.what());
    }
  }
}

void OnlineWork::PlaceNew(const std::string& progId) {
  RequireDeviceDtm(com::FromUtf8(progId));
  // Nothing is saved: said once at the end when the work changed the data set, not at each request.
  host_->Site().SetSaveRequestNotes(false);
  // Under the channel of a new QuillonDTM at the address asked for when that DTM is registered, else
  // straight on the simulated channel at the address the DTM has.
  DtmInstance* master = nullptr;
  if (com::Registry().FindByProgId(kCommunicationDtm)) master = &host_->CreateNew(kCommunicationDtm);
  instance_ = &host_->CreateNew(com::FromUtf8(progId), master);
  if (master) {
    if (context_.busAddress == MasterAddressOf(*master))
      throw UsageError("--address " + std::to_string(context_.busAddress) +
                       " is the master's own bus address (the communication DTM's QuillonAdd); give the "
                       "device another one");
    host_->SetBusAddress(*instance_, context_.busAddress);
  }
  PrintPlace(*host_, *instance_);
  host_->SetCommunication(*instance_);
  newDataSet_ = host_->CurrentDataSet(*instance_);
}

void OnlineWork::OpenFromProject(const std::string& target) {
  if (context_.busAddressGiven)
    throw UsageError(
        "--address does not go with --project: the DTM works at the bus address the project "
        "gives it");
  // A save that cannot happen is found before the bus work; a command that may only read keeps why, for
  // the moment it would have to write.
  const auto checkWritable = [this](const std::string& path, const char* what, std::string& refusal) {
    try {
      CheckProjectWritable(path, what);
    } catch (const NotWritableError& e) {
      if (use_ == ProjectUse::Changes) throw;
      refusal = e.what();
    }
  };
  try {
    checkWritable(context_.projectPath, "project file", projectRefusal_);
    checkWritable(DeviceValuesPath(context_.projectPath), "simulated devices file", devicesRefusal_);
    // A new FILE.bus would take the project's permission bits and this user as its owner: beside a
    // project this user may not write, it makes none.
    std::error_code error;
    if (devicesRefusal_.empty() && !projectRefusal_.empty() &&
        !std::filesystem::exists(
            std::filesystem::symlink_status(DeviceValuesPath(context_.projectPath), error)))
      devicesRefusal_ = projectRefusal_;
    // The project is this command's alone from load to save.
    lock_ = LockProject(context_, context_.projectPath, !projectRefusal_.empty());
    stored_ = ReadProjectFile(context_.projectPath);
    devicesId_ = CheckProjectDevices(context_.projectPath, stored_.devicesId);
    devices_ = ReadStoredDevices(DeviceValuesPath(context_.projectPath));
    host_->SetStoredDevices(devices_);
  } catch (const ProjectFileError& e) {
    throw FrameError(e.what());
  }
  const std::u16string systemTag = FindProjectDtm(stored_, target);
  for (const ProjectEntry& entry : stored_.entries)
    if (entry.systemTag == systemTag) RequireDeviceDtm(entry.progId);
  OpenLoadedProject(*host_, stored_, context_.projectPath);
  CheckBusAddresses(*host_, stored_, context_.projectPath);
  instance_ = host_->Find(systemTag);
  PrintPlace(*host_, *instance_);
  host_->SetCommunication(*instance_);
}

bool OnlineWork::WaitForConnect() {
  std::optional<UiReply> state;
  {
    ControlSession session(*host_, *instance_, false);
    CConsoleControl& control = session.Control();
    const auto pump = [this] { host_->PumpUntil([] { return true; }); };
    const auto askState = [&] {
      return SUCCEEDED(session.Send(false, com::FormatDecimal(kReadOnlineState), {}));
    };
    // The state answers at once; the empty reply that follows comes from the DTM's worker, behind the
    // connect it queued when it got its communication. Asked again then, the state is the connect's.
    const bool connectRan =
        askState() && control.WaitForReply([](const UiReply& reply) { return reply.text.empty(); }, 0,
                                           host_->Options().timeout, pump);
    const std::size_t from = control.ReplyCount();
    // Its empty reply is awaited too, so that it reaches no control opened later.
    if (connectRan && askState() &&
        control.WaitForReply([](const UiReply& reply) { return reply.text.empty(); }, from,
                             host_->Options().timeout, pump))
      state = control.WaitForReply([](const UiReply& reply) { return !reply.text.empty(); }, from,
                                   host_->Options().timeout, pump);
    if (!state) throw FrameError(instance_->Label() + " did not answer whether it is online");
  }
  const bool online = state->text.find(u"state='Online'") != std::u16string::npos;
  if (!online)
    context_.console.Error("dtmframe: " + instance_->Label() +
                           " could not connect to its device at bus address " +
                           std::to_string(instance_->entry.busAddress) + "; it works offline");
  return online;
}

void OnlineWork::KeepDevices() {
  StoredDevices now = host_->DeviceValues();
  if (now == devices_) return;
  if (!devicesRefusal_.empty())
    throw FrameError(devicesRefusal_ + " (not kept: the values the work left on the simulated devices)");
  const std::string path = DeviceValuesPath(context_.projectPath);
  try {
    // A file made now, or one written by hand or by an earlier version, keeps the identity the project
    // records, or gets one when it records none.
    devicesId_ = WriteProjectDevices(context_.projectPath, now, devicesId_);
  } catch (const ProjectFileError& e) {
    throw FrameError(e.what());
  }
  devices_ = std::move(now);
  context_.console.Line("kept the values of the simulated devices in " + path);
}

void OnlineWork::SaveProject(bool succeeded) {
  std::string changed;
  for (const ProjectEntry& entry : stored_.entries) {
    DtmInstance* instance = host_->Find(entry.systemTag);
    if (instance && host_->CurrentDataSet(*instance) != entry.dataSet)
      changed += (changed.empty() ? "" : ", ") + Narrow(entry.systemTag);
  }
  // The project records the devices file it works with, so that one made anew in its place is told
  // from it; a project that may not be written goes on recording what it did.
  const bool record = !devicesId_.empty() && devicesId_ != stored_.devicesId && projectRefusal_.empty();
  if (record) host_->SetDevicesId(devicesId_);
  if (changed.empty()) {
    if (record) RecordDevicesFile();
    context_.console.Line("project " + context_.projectPath + " unchanged");
  } else if (!succeeded) {
    if (record) RecordDevicesFile();
    // What a failed transfer left in a data set is not what the user meant to keep.
    context_.console.Line("project " + context_.projectPath +
                          " not saved: the work failed (the data set of " + changed + " changed meanwhile)");
  } else {
    if (!projectRefusal_.empty())
      throw FrameError(projectRefusal_ + " (not saved: the changed data set of " + changed + ")");
    host_->SaveProjectFile(context_.projectPath);
    context_.console.Line("saved project " + context_.projectPath + " (changed data set of " + changed + ")");
  }
}

void OnlineWork::RecordDevicesFile() {
  Project recorded = stored_;
  recorded.devicesId = devicesId_;
  try {
    WriteProjectFile(context_.projectPath, recorded);
  } catch (const ProjectFileError& e) {
    throw FrameError(e.what());
  }
  stored_.devicesId = devicesId_;
  context_.console.Line("recorded in project " + context_.projectPath +
                        " the simulated devices file it works with (" +
                        DeviceValuesPath(context_.projectPath) + ")");
}

void OnlineWork::SayUnanswered() {
  const auto address = static_cast<std::uint8_t>(instance_->entry.busAddress);
  const std::vector<sim::AccessRecord> accesses = host_->Bus().AccessLog(address);
  std::size_t unanswered = 0, first = 0;
  for (std::size_t n = 0; n < accesses.size(); ++n)
    if (accesses[n].status == sim::BusStatus::NoSlave && unanswered++ == 0) first = n + 1;
  if (unanswered == 0) return;
  context_.console.Error("dtmframe: no answer from the device at bus address " + std::to_string(address) +
                         " from its access " + std::to_string(first) + " on (" + std::to_string(unanswered) +
                         " of " + std::to_string(accesses.size()) +
                         " accesses unanswered): it is gone from the bus, which the DTM is told as the "
                         "communication error 'unknownError'");
}

void OnlineWork::Finish(bool succeeded) {
  finished_ = true;
  SayUnanswered();
  if (!context_.projectPath.empty()) {
    // The devices keep what the work did to them even when it failed, as real devices do; kept first,
    // so that a project that cannot be saved does not make them forget it.
    std::string failure;  // each step's, so that one file that cannot be written hides no other
    const auto attempt = [&failure](const std::function<void()>& step) {
      try {
        step();
      } catch (const std::exception& e) {
        failure += (failure.empty() ? "" : "; ") + std::string(e.what());
      }
    };
    attempt([this] { KeepDevices(); });
    attempt([this, succeeded] { SaveProject(succeeded); });
    lock_.reset();  // the next command may load it while these DTMs shut down
    if (!failure.empty()) throw FrameError(failure);
  } else {
    // Said once, whatever the work changed: the data set, the simulated device or both.
    const bool dataSet = host_->CurrentDataSet(*instance_) != newDataSet_;
    const bool device = !host_->DeviceValues().empty();
    const std::string label = instance_->Label();
    const std::string written = std::string("the values written to ") + (dataSet ? "its" : "the") +
                                " simulated device" + (dataSet ? "" : " of " + label);
    if (dataSet || device)
      context_.console.Line("nothing is saved without --project FILE: " +
                            (dataSet ? "the changed data set of " + label + (device ? " and " : "") : "") +
                            (device ? written + " go" : " goes") + " when the command ends");
  }
  host_->ReleaseAll();
}

}  // namespace frame
