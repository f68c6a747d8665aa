// CFrameHost: the frame application's core. It creates DTMs through the class registry as an FDT
// frame does, starts them in the frame's order, places device DTMs under their parent's channel,
// stores and restores their data sets in a project, and releases them in reverse order at the end.
//
// Every FDT call is made on the thread that built the host: it is the apartment thread, and while
// the host waits for an answer that a DTM gives later (release prepared, transfer finished) it pumps
// that apartment's queue, as a frame's message loop does.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "fdt/dtm.h"
#include "fdt/persist.h"
#include "frame/host/console.h"
#include "frame/host/device_values_file.h"
#include "frame/host/dtm_catalog.h"
#include "frame/host/frame_error.h"
#include "frame/host/frame_site.h"
#include "frame/host/project_file.h"
#include "frame/host/simulated_devices.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/channel/simulated_channel.h"

namespace frame {

struct FrameOptions {
  // The longest wait for an answer a DTM gives later; the frame goes on (or fails) after it.
  std::chrono::milliseconds timeout{30000};
  bool trace = false;      // print every access the simulated bus sees
  bool paSegment = false;  // the bus takes as long as a 31.25 kbit/s PROFIBUS PA segment
  // Faults every simulated device shows on purpose: parameters (slot, index) answered with a DP-V1
  // error, and the number of accesses after which a device answers no more.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> failingParameters{};
  std::optional<std::size_t> vanishAfter{};
};

// One DTM instance of the project. `entry` keeps its place in the topology; its data set is filled
// only in a saved project.
struct DtmInstance {
  ProjectEntry entry;
  com::ComPtr<fdt::IDtm> dtm;
  com::ComPtr<fdt::IPersistStreamInit> persist;
  bool environmentSet = false;  // the DTM knows the frame, so its release events reach it
  bool communicationSet = false;
  std::string Label() const;  // "DTM1 (KRN40DTM.DTMCore.1)"
};

// A whole-set transfer that reported no end, even once its communication was released.
class TransferNotEnded : public FrameError {
 public:
  using FrameError::FrameError;
};

class CFrameHost {
 public:
  explicit CFrameHost(Console& console, FrameOptions options = {});
  ~CFrameHost();  // releases what is still held
  CFrameHost(const CFrameHost&) = delete;
  CFrameHost& operator=(const CFrameHost&) = delete;

  // A new instance: IPersistStreamInit InitNew, IDtm Environment, IDtm InitNew with the first device
  // type of its information document, IDtm Config. `parent` null places it on the frame's bus.
  DtmInstance& CreateNew(const std::u16string& progId, DtmInstance* parent = nullptr,
                         const std::u16string& parentChannel = {});
  // A stored instance: IPersistStreamInit Load of its data set, IDtm Environment, IDtm Config.
  DtmInstance& CreateStored(const ProjectEntry& entry);

  // Opens every instance of the project in its order; the first failure releases what was opened.
  void OpenProject(const Project& project);
  void OpenProjectFile(const std::string& path);
  // Saves each instance's data set with its current tag and bus address; `clearDirty` as in
  // IPersistStreamInit Save.
  Project SaveProject(bool clearDirty = true);
  // Writes the project file; the instances' dirty state is cleared only once the file is written.
  Project SaveProjectFile(const std::string& path);

  // IDtm SetCommunication with the parent's channel. At the top a device DTM gets the simulated
  // channel and a communication DTM a channel of none (it reaches its hardware itself, here the
  // driver-server stand-in on the frame's bus). A parent gets its communication first, and the
  // device a device DTM serves is plugged at its bus address.
  void SetCommunication(DtmInstance& instance);
  // The bus address of a DTM below a channel, set by the channel (IFdtChannelSubTopology
  // SetChildrenAddresses) as a frame does when the user assigns it.
  void SetBusAddress(DtmInstance& instance, int busAddress);
  // The devices this frame plugs for its DTMs start with these values (a project's, kept between
  // commands) instead of a new device's.
  void SetStoredDevices(StoredDevices devices);
  // The stored devices with each device this frame plugged as it stands now.
  StoredDevices DeviceValues() const;
  // The identity of the devices file a saved project records (see Project::devicesId); an opened
  // project's until set.
  void SetDevicesId(std::string id) { devicesId_ = std::move(id); }

  // The whole-set transfers through IDtmOnlineParameter; answers the finished event's success flag.
  // A transfer not ended within the timeout has its DTM's communication released (which lets the DTM
  // end what it runs, waited for up to the timeout again) and has the outcome it reported by then;
  // throws TransferNotEnded when it reported none.
  bool Upload(DtmInstance& instance);
  bool Download(DtmInstance& instance);

  // Prepares and releases the communication of an instance that has it set, waited for with the
  // apartment pumped; the DTM runs what it queued before it is prepared.
  void ReleaseCommunication(DtmInstance& instance);
  // Releases every instance, children first: release of the communication where it was set, then
  // PrepareToRelease, each waited for with the apartment pumped, then the last reference; then waits
  // (pumping) until the DTMs let go mid-work have ended on their modules' closing threads, so that no
  // released DTM reaches a device afterwards.
  void ReleaseAll();

  // Pumps the apartment until `done` or the timeout; answers `done()`.
  bool PumpUntil(const std::function<bool()>& done);
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // The data set a DTM writes now, without changing its dirty state.
  com::Bytes CurrentDataSet(DtmInstance& instance);
  // S_OK dirty, S_FALSE clean.
  bool IsDirty(DtmInstance& instance);

  std::vector<DtmInstance*> Instances() const;
  DtmInstance* Find(const std::u16string& systemTag) const;
  CFrameSite& Site() { return *site_; }
  sim::CSimulatedBus& Bus() { return bus_; }
  Console& GetConsole() { return console_; }
  const FrameOptions& Options() const { return options_; }

 private:
  // `attach`: a new child is first offered to its parent's channel (ValidateChildChange).
  DtmInstance& Start(ProjectEntry entry, bool attach, const std::function<void(DtmInstance&)>& load);
  com::ComPtr<fdt::IFdtCommunication> ChannelFor(DtmInstance& instance);
  // The parent's channel the instance sits on; throws FrameError when there is none.
  com::ComPtr<fdt::IFdtChannel> ParentChannel(const DtmInstance& instance);
  // Tells the parent's channel that the instance joined it.
  void AttachToParent(DtmInstance& instance, bool validate);
  void PlugDevice(const DtmInstance& instance);
  bool Transfer(DtmInstance& instance, bool upload);
  void Release(DtmInstance& instance);
  com::Bytes SaveDataSet(DtmInstance& instance, bool clearDirty);
  void Environment(DtmInstance& instance);  // hands over the system tag and the frame
  void ReadTagAndAddress(DtmInstance& instance);
  std::u16string NextSystemTag();

  Console& console_;
  FrameOptions options_;
  com::ComPtr<CFrameSite> site_;
  sim::CSimulatedBus bus_;
  com::ComPtr<sim::CSimulatedChannel> channel_;          // made on first use; closed before bus_ goes
  com::ComPtr<fdt::IFdtCommunication> noChannel_;        // what a communication DTM at the top gets
  std::vector<std::unique_ptr<DtmInstance>> instances_;  // in creation order
  StoredDevices storedDevices_;
  std::string devicesId_;                              // what a saved project records of its devices file
  std::set<DeviceKey> plugged_;                        // the devices PlugDevice put on the bus
  std::map<std::uint8_t, std::u16string> pluggedFor_;  // bus address -> the DTM it was plugged for
  int nextSystemTag_ = 1;
  int nextInvokeId_ = 1;
};

// Whether the DTM has channels for DTMs below it (a communication DTM).
bool HasChannels(const DtmInstance& instance);

// The first fdt:DtmDeviceType a DTM declares; throws FrameError when it declares none.
DeviceTypeInfo FirstDeviceType(fdt::IDtm& dtm, const std::u16string& progId);
// Creates the class by ProgID through the registry; throws FrameError naming the cause.
com::ComPtr<fdt::IDtm> CreateDtm(const std::u16string& progId);

}  // namespace frame
