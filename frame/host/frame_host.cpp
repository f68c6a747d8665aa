/*
 * Opens DTMs, gives them their data and communication over one simulated bus, runs their
 * transfers, saves them and releases them. CreateNew and CreateStored differ only in how they load
 * a DTM: both go through Start, which lists the instance before the first call to it and takes it
 * out again on failure. SetCommunication works from the topmost parent down; Transfer does not
 * call it, so a caller does that first. Answers that arrive later come in through the site, and
 * PumpUntil runs the apartment's queued work while it waits for them.
 */
#include "frame/host/frame_host.h"

#include <algorithm>

#include "com/registry.h"
#include "com/stream.h"
#include "com/text.h"
#include "dtmbase/apartment.h"
#include "fdt/channel.h"
#include "fdt/channel_services.h"
#include "frame/host/dtm_catalog.h"
#include "frame/host/dtm_log.h"
#include "frame/host/frame_error.h"
#include "simulator/driverserver/driver_server_host.h"
#include "timing/clock.h"
#include "xml/dom.h"

namespace frame {
namespace {

// Bounds one wait between two rounds of pumping, so that work queued in the apartment is not held
// up for the whole timeout.
constexpr std::chrono::milliseconds kPumpSlice{10};
// The longest wait for the DTMs released mid-work to end on their modules' closing threads: each of
// their waits has a limit of its own, so this is only met by a DTM that never ends.
constexpr std::chrono::milliseconds kClosingLimit{60000};
// What the frame tells a DTM about its user in IDtm Config.
constexpr char16_t kUserInformation[] =
    u"<?xml version='1.0' ?><FDT xmlns='x-schema:FDTUserInformationSchema.xml'>"
    u"<UserInformation userName='dtmframe' userLevel='planningEngineer'/></FDT>";

// Makes an FDT call that answers through a VARIANT_BOOL and throws when it fails or answers FALSE.
template <class Call>
void Require(const DtmInstance& instance, const std::string& name, Call&& call) {
  // Starts as FALSE, so a call that succeeds without writing its answer counts as refused.
  VARIANT_BOOL result = VARIANT_FALSE;
  const HRESULT hr = call(&result);
  if (FAILED(hr)) throw FrameError(instance.Label() + ": " + name + " failed with " + HResultText(hr));
  if (result == VARIANT_FALSE) throw FrameError(instance.Label() + ": " + name + " answered FALSE");
}

// The result is a value of its own and stays valid after the stream is gone.
com::Bytes ReadAll(com::CMemoryStream& stream) {
  return stream.bytes();
}

// The communication a frame hands a communication DTM at the top of the project: it carries nothing.
class CNoCommunication : public com::Object<fdt::IFdtCommunication> {
 public:
  HRESULT ConnectRequest(fdt::IFdtCommunicationEvents*, const std::u16string&, const std::u16string&,
                         VARIANT_BOOL* accepted) override {
    return Refuse(accepted);
  }
  HRESULT DisconnectRequest(const std::u16string&, const std::u16string&, VARIANT_BOOL* accepted) override {
    return Refuse(accepted);
  }
  HRESULT TransactionRequest(const std::u16string&, const std::u16string&, VARIANT_BOOL* accepted) override {
    return Refuse(accepted);
  }
  HRESULT Abort(const std::u16string&) override { return S_OK; }

 private:
  // The call itself succeeds and only the answer is no, so the DTM sees a refusal and not a
  // failure. A null answer pointer is allowed.
  static HRESULT Refuse(VARIANT_BOOL* accepted) {
    if (accepted) *accepted = VARIANT_FALSE;
    return S_OK;
  }
};

}  // namespace

// The interface alone decides: ChannelFor and SetCommunication take a DTM with it for a
// communication DTM and one without it for a device.
bool HasChannels(const DtmInstance& instance) {
  return static_cast<bool>(instance.dtm.As<fdt::IDtmChannel>());
}

std::string DtmInstance::Label() const {
  return Narrow(entry.systemTag) + " (" + Narrow(entry.progId) + ")";
}

// Never returns null: what cannot be created ends in a FrameError that says why.
com::ComPtr<fdt::IDtm> CreateDtm(const std::u16string& progId) {
  HRESULT hr = S_OK;
  auto dtm = com::CreateInstance<fdt::IDtm>(progId, &hr);
  if (!dtm && hr == E_NOINTERFACE) {
    // A registered class that is no DTM: say what it is rather than the interface it lacks.
    throw FrameError(Narrow(progId) + " is " + KindOfNonDtm(progId) +
                     ", not a DTM; run 'dtmframe list' to see the registered DTMs");
  }
  if (!dtm) {
    // An empty reason is left out of the message, and the hint to list the DTMs comes only when
    // the class is not registered.
    const std::string reason = com::LastModuleError();
    throw FrameError("cannot create " + Narrow(progId) + ": " + HResultText(hr) +
                     (reason.empty() ? "" : " (" + reason + ")") +
                     (hr == REGDB_E_CLASSNOTREG ? "; run 'dtmframe list' to see the registered DTMs" : ""));
  }
  return dtm;
}

// Of several device types the first in the parsed list is taken; a caller has no way to choose
// another.
DeviceTypeInfo FirstDeviceType(fdt::IDtm& dtm, const std::u16string& progId) {
  auto information = com::ComPtr<fdt::IDtm>(&dtm).As<fdt::IDtmInformation>();
  std::u16string document;
  if (!information || FAILED(information->GetInformation(u"", &document)))
    throw FrameError(Narrow(progId) + " gives no DTM information document");
  DtmInfo info = ParseDtmInformation(document);
  if (info.deviceTypes.empty()) throw FrameError(Narrow(progId) + " declares no device type");
  return info.deviceTypes.front();
}

// Hands this object and its bus to the site and to the driver server, which both keep using them
// until the destructor takes them back.
CFrameHost::CFrameHost(Console& console, FrameOptions options)
    : console_(console),
      options_(std::move(options)),
      site_(CFrameSite::Create(console)),
      noChannel_(new CNoCommunication()) {
  if (options_.trace) TraceAccesses(bus_, console_);
  // An unknown system tag resolves to a null pointer, not to an exception.
  site_->SetResolver([this](const std::u16string& systemTag) {
    DtmInstance* instance = Find(systemTag);
    return instance ? instance->dtm : com::ComPtr<fdt::IDtm>();
  });
  // No value means that no such DTM is open, while an empty list means it has no neighbour on that
  // side. With DTM2 under DTM1, asking below DTM1 gives DTM2 and asking above DTM2 gives DTM1,
  // both with the channel recorded in DTM2's entry.
  site_->SetNodesResolver(
      [this](const std::u16string& systemTag, bool below) -> std::optional<std::vector<fdt::TopologyNode>> {
        const DtmInstance* instance = Find(systemTag);
        if (!instance) return std::nullopt;
        std::vector<fdt::TopologyNode> nodes;
        if (!below) {
          if (!instance->entry.parentSystemTag.empty())
            nodes.push_back({instance->entry.parentSystemTag, instance->entry.parentChannel});
          return nodes;
        }
        for (const auto& child : instances_)
          if (child->entry.parentSystemTag == systemTag)
            nodes.push_back({child->entry.systemTag, child->entry.parentChannel});
        return nodes;
      });
  // The driver-server stand-in drives this frame's bus for a communication DTM.
  sim::CDriverServerHost::Instance().SetBus(&bus_);
  if (options_.paSegment) bus_.SetSegmentTiming(sim::SegmentTiming{});
  // The faults are set at every address, since no device is plugged yet and its address is not
  // known. The counter has 8 bits, so kHighestAddress must stay below 255 for the loop to end.
  for (std::uint8_t address = 0; address <= sim::CSimulatedBus::kHighestAddress; ++address) {
    for (const auto& [slot, index] : options_.failingParameters) bus_.FailParameter(address, slot, index);
    if (options_.vanishAfter) bus_.VanishAfter(address, *options_.vanishAfter);
  }
}

// The DTMs go first, while the resolvers, the channel and the bus they may still use are there.
// The resolvers hold this object and are cleared before it goes.
CFrameHost::~CFrameHost() {
  ReleaseAll();
  // Nothing that is left can reach the bus any more: the channel stops before the bus goes.
  if (channel_) channel_->Close();
  site_->SetResolver({});
  site_->SetNodesResolver({});
  // Another host may have put its own bus there since; only this one's is taken away.
  if (sim::CDriverServerHost::Instance().Bus() == &bus_) sim::CDriverServerHost::Instance().SetBus(nullptr);
}

// Skips tags that an opened project already uses: with DTM1 and DTM2 open and the counter at 1, it
// returns DTM3 and leaves the counter at 4.
std::u16string CFrameHost::NextSystemTag() {
  for (;;) {
    std::u16string tag = u"DTM" + com::FormatDecimal(nextSystemTag_++);
    if (!Find(tag)) return tag;
  }
}

// The pointer stays valid while other DTMs are added, because the list owns each instance through
// a unique_ptr; it ends when the instance leaves the list.
DtmInstance* CFrameHost::Find(const std::u16string& systemTag) const {
  for (const auto& instance : instances_)
    if (instance->entry.systemTag == systemTag) return instance.get();
  return nullptr;
}

std::vector<DtmInstance*> CFrameHost::Instances() const {
  std::vector<DtmInstance*> all;
  for (const auto& instance : instances_) all.push_back(instance.get());
  return all;
}

// The parent must be open already, so parents are started before their children. `load` fills the
// DTM with new or stored data and must also set its environment; Config, the attachment to the
// parent and the reading of tag and address follow. `attach` decides whether the parent's channel
// may refuse the DTM.
DtmInstance& CFrameHost::Start(ProjectEntry entry, bool attach,
                               const std::function<void(DtmInstance&)>& load) {
  if (!entry.parentSystemTag.empty() && !Find(entry.parentSystemTag))
    throw FrameError(Narrow(entry.systemTag) + ": its parent " + Narrow(entry.parentSystemTag) +
                     " is not open");
  auto instance = std::make_unique<DtmInstance>();
  instance->entry = std::move(entry);
  // From here on the DTM holds its data itself. CreateStored loads from its caller's entry, not
  // from this emptied copy.
  instance->entry.dataSet.clear();
  DtmInstance& self = *instance;
  // Listed before the first call, so that the site's resolvers find the DTM when they are asked
  // for it during its own start.
  instances_.push_back(std::move(instance));
  site_->SetLabel(self.entry.systemTag, Narrow(self.entry.systemTag) + " " + Narrow(self.entry.tag));
  try {
    try {
      self.dtm = CreateDtm(self.entry.progId);
    } catch (const FrameError& e) {
      throw FrameError(self.Label() + ": " + e.what());  // which DTM of the project it is
    }
    self.persist = self.dtm.As<fdt::IPersistStreamInit>();
    if (!self.persist) throw FrameError(self.Label() + " offers no IPersistStreamInit");
    load(self);
    Require(self, "IDtm Config", [&](VARIANT_BOOL* ok) { return self.dtm->Config(kUserInformation, ok); });
    if (!self.entry.parentSystemTag.empty()) AttachToParent(self, attach);
    ReadTagAndAddress(self);
  } catch (...) {
    // Release copes with a DTM that got only part of the way. The pop relies on this instance
    // still being the last, so `load` must not start another DTM.
    Release(self);
    instances_.pop_back();
    throw;
  }
  return self;
}

// A null parent makes a DTM at the top of the project. An empty channel name is filled in by
// AttachToParent.
DtmInstance& CFrameHost::CreateNew(const std::u16string& progId, DtmInstance* parent,
                                   const std::u16string& parentChannel) {
  ProjectEntry entry;
  entry.systemTag = NextSystemTag();
  // Kept in the registry's spelling, however it was typed: the project then names the class as
  // every reader of it does.
  const auto registered = com::Registry().FindByProgId(progId);
  entry.progId = registered ? registered->progId : progId;
  if (parent) {
    entry.parentSystemTag = parent->entry.systemTag;
    entry.parentChannel = parentChannel;
  }
  // The DTM gets its empty storage first, then its environment, and only then is it asked for the
  // device type it is initialised with.
  return Start(std::move(entry), true, [&](DtmInstance& self) {
    const HRESULT initHr = self.persist->InitNew();
    if (FAILED(initHr))
      throw FrameError(self.Label() + ": IPersistStreamInit InitNew failed with " + HResultText(initHr));
    Environment(self);
    const DeviceTypeInfo deviceType = FirstDeviceType(*self.dtm, progId);
    Require(self, "IDtm InitNew",
            [&](VARIANT_BOOL* ok) { return self.dtm->InitNew(deviceType.document, ok); });
  });
}

// The parent's channel is told of the DTM but not asked, as the project already places it there.
DtmInstance& CFrameHost::CreateStored(const ProjectEntry& entry) {
  if (Find(entry.systemTag))
    throw FrameError("the system tag " + Narrow(entry.systemTag) + " is open already");
  return Start(entry, false, [&](DtmInstance& self) {
    auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream(entry.dataSet));
    // Taken right before Load, so that older entries in the log are not reported as the reason of
    // this failure. When there are several, the last one is shown.
    const DtmLogWatch log(DefaultLogFile());
    const HRESULT loadHr = self.persist->Load(stream.get());
    if (FAILED(loadHr)) {
      // The DTM's own reason is in its log; the code alone tells the user nothing.
      const std::vector<std::string> problems = log.Problems();
      throw FrameError(
          self.Label() + ": the DTM refused its stored data set: " +
          (problems.empty() ? "IPersistStreamInit Load answered " + HResultText(loadHr) : problems.back()));
    }
    Environment(self);
  });
}

void CFrameHost::Environment(DtmInstance& instance) {
  Require(instance, "IDtm Environment", [&](VARIANT_BOOL* ok) {
    return instance.dtm->Environment(instance.entry.systemTag, site_.get(), ok);
  });
  // Release waits for the DTM's notice only when this is set, since the notice comes through the
  // site handed over here.
  instance.environmentSet = true;
}

// Brings the frame's record in line with the DTM's own parameters. Whatever cannot be read leaves
// the recorded value as it was.
void CFrameHost::ReadTagAndAddress(DtmInstance& instance) {
  auto parameter = instance.dtm.As<fdt::IDtmParameter>();
  std::u16string text;
  if (!parameter || FAILED(parameter->GetParameters(u"", &text))) return;  // the frame's record stands
  xml::Document document;
  if (!document.LoadXml(text)) return;
  if (auto tag = document.SelectSingleNode(u"//DtmDevice/@fdt:tag")) instance.entry.tag = tag.Text();
  if (auto address = document.SelectSingleNode(u"//BusInformation/MasterSlaveBus/@busAddress"))
    if (auto value = com::ParseDecimalStrict(address.Text(), 0, sim::CSimulatedBus::kHighestAddress))
      instance.entry.busAddress = static_cast<int>(*value);
  // Start labelled the DTM with the recorded tag, which may have just changed.
  site_->SetLabel(instance.entry.systemTag,
                  Narrow(instance.entry.systemTag) + " " + Narrow(instance.entry.tag));
}

// Entries are opened in their stored order, so a parent has to stand before its children. One
// failure closes every DTM of the frame, including any that were open before the call.
void CFrameHost::OpenProject(const Project& project) {
  devicesId_ = project.devicesId;
  try {
    for (const ProjectEntry& entry : project.entries) CreateStored(entry);
  } catch (...) {
    ReleaseAll();
    throw;
  }
}

void CFrameHost::OpenProjectFile(const std::string& path) {
  try {
    OpenProject(ReadProjectFile(path));
  } catch (const ProjectFileError& e) {
    throw FrameError(e.what());
  }
}

// `clearDirty` makes the DTM count as saved from then on; with false the call leaves its state as
// it is.
com::Bytes CFrameHost::SaveDataSet(DtmInstance& instance, bool clearDirty) {
  auto stream = com::ComPtr<com::CMemoryStream>(new com::CMemoryStream());
  const HRESULT hr = instance.persist->Save(stream.get(), clearDirty);
  if (FAILED(hr))
    throw FrameError(instance.Label() + ": IPersistStreamInit Save failed with " + HResultText(hr));
  return ReadAll(*stream);
}

// Entries keep the order of opening, which puts parents before children as OpenProject needs them.
Project CFrameHost::SaveProject(bool clearDirty) {
  Project project;
  project.devicesId = devicesId_;
  for (const auto& instance : instances_) {
    com::Bytes dataSet = SaveDataSet(*instance, clearDirty);
    // Read again so that the project records the tag and address the DTM has now, not those it was
    // opened with.
    ReadTagAndAddress(*instance);
    // The data set goes into this copy only; the instance's own entry stays without one.
    ProjectEntry entry = instance->entry;
    entry.dataSet = std::move(dataSet);
    project.entries.push_back(std::move(entry));
  }
  return project;
}

Project CFrameHost::SaveProjectFile(const std::string& path) {
  // The DTMs count as saved only once the file holds their data sets: a failed write leaves them dirty.
  Project project = SaveProject(false);
  try {
    WriteProjectFile(path, project);
  } catch (const ProjectFileError& e) {
    throw FrameError(e.what());
  }
  // The bytes of this second save are dropped; it is made only to clear the dirty state.
  for (const auto& instance : instances_) SaveDataSet(*instance, true);
  return project;
}

com::Bytes CFrameHost::CurrentDataSet(DtmInstance& instance) {
  return SaveDataSet(instance, false);
}

// Only S_OK means changed; S_FALSE and every failure code count as unchanged.
bool CFrameHost::IsDirty(DtmInstance& instance) {
  return instance.persist->IsDirty() == S_OK;
}

// An empty channel name takes the first channel that can tell its path. With channels A and B, an
// empty name gives A, B gives B, and C throws.
com::ComPtr<fdt::IFdtChannel> CFrameHost::ParentChannel(const DtmInstance& instance) {
  DtmInstance* parent = Find(instance.entry.parentSystemTag);
  auto owner = parent ? parent->dtm.As<fdt::IDtmChannel>() : com::ComPtr<fdt::IDtmChannel>();
  std::vector<com::ComPtr<fdt::IFdtChannel>> channels;
  if (!owner || FAILED(owner->GetChannels(&channels)))
    throw FrameError(instance.Label() + ": its parent " + Narrow(instance.entry.parentSystemTag) +
                     " has no channels");
  for (const auto& channel : channels) {
    std::u16string path;
    if (channel && SUCCEEDED(channel->GetChannelPath(&path)) &&
        (path == instance.entry.parentChannel || instance.entry.parentChannel.empty()))
      return channel;
  }
  throw FrameError(instance.Label() + ": its parent has no channel '" + Narrow(instance.entry.parentChannel) +
                   "'");
}

void CFrameHost::AttachToParent(DtmInstance& instance, bool validate) {
  auto channel = ParentChannel(instance);
  // Records the channel that was picked, so that later lookups and the saved project name the same
  // one.
  if (instance.entry.parentChannel.empty()) channel->GetChannelPath(&instance.entry.parentChannel);
  auto topology = channel.As<fdt::IFdtChannelSubTopology>();
  if (!topology) return;  // a channel without a say on its children
  // The channel is asked before it is told: a refusal throws before OnChildChanged, so the channel
  // never counts a child it did not take.
  if (validate) {
    VARIANT_BOOL allowed = VARIANT_FALSE;
    if (FAILED(topology->ValidateChildChange(instance.entry.systemTag, VARIANT_TRUE, &allowed)) ||
        allowed == VARIANT_FALSE)
      throw FrameError(instance.Label() + ": the channel '" + Narrow(instance.entry.parentChannel) +
                       "' does not take it");
  }
  topology->OnChildChanged(instance.entry.systemTag, VARIANT_TRUE);
}

// The address is not written to the DTM directly: the parent's channel gets a list with this one
// device and its new address and sets it there.
void CFrameHost::SetBusAddress(DtmInstance& instance, int busAddress) {
  auto topology = ParentChannel(instance).As<fdt::IFdtChannelSubTopology>();
  if (!topology) throw FrameError(instance.Label() + ": its channel cannot set bus addresses");
  xml::Document list;
  list.LoadXml(u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDeviceList/></FDT>");
  xml::Node device = list.SelectSingleNode(u"//DtmDeviceList").AppendElement(u"DtmDevice");
  device.SetAttribute(u"fdt:systemTag", instance.entry.systemTag);
  device.AppendElement(u"BusAddress").SetAttribute(u"fdt:busAddress", com::FormatDecimal(busAddress));
  std::u16string answer;
  const HRESULT hr = topology->SetChildrenAddresses(list.Xml(), &answer);
  xml::Document reply;
  xml::Node error;
  // A call that succeeds may still report an error for the device in its reply. A reply that
  // cannot be parsed holds no error and counts as success.
  if (SUCCEEDED(hr) && reply.LoadXml(answer))
    error = reply.SelectSingleNode(u"//DtmDevice/@errorDescription");
  if (FAILED(hr) || error)
    throw FrameError(instance.Label() + ": bus address " + std::to_string(busAddress) + " was not set" +
                     (error ? " (" + Narrow(error.Text()) + ")" : " (" + HResultText(hr) + ")"));
  // The record takes the address the DTM now reports, not the one that was asked for.
  ReadTagAndAddress(instance);
}

void CFrameHost::SetStoredDevices(StoredDevices devices) {
  storedDevices_ = std::move(devices);
}

// Starts from the stored values, so a device that was not plugged in this session keeps its
// record. For a plugged one the present changes replace the record, and a device without changes
// loses it.
StoredDevices CFrameHost::DeviceValues() const {
  StoredDevices devices = storedDevices_;
  for (const DeviceKey& key : plugged_) {
    const auto slave = bus_.Slave(key.first);
    if (!slave) continue;
    std::vector<sim::SlaveValue> changed = ChangedValues(key.second, *slave);
    if (changed.empty())
      devices.erase(key);
    else
      devices[key] = std::move(changed);
  }
  return devices;
}

// Puts the simulated device of the DTM's library on the bus. A DTM without one is only noted on
// the console, and its requests then meet an empty address.
void CFrameHost::PlugDevice(const DtmInstance& instance) {
  const auto address = static_cast<std::uint8_t>(instance.entry.busAddress);
  // One bus serves every line of the frame: a second DTM at an address would reach the first one's device.
  if (const auto owner = pluggedFor_.find(address);
      owner != pluggedFor_.end() && owner->second != instance.entry.systemTag)
    throw FrameError(instance.Label() + " would share the simulated device at bus address " +
                     std::to_string(address) + " with " + Narrow(owner->second) +
                     "; the frame simulates one bus for all its lines");
  // When communication is set again after a release, the device stays as it is, with the values
  // written to it before.
  if (bus_.IsPlugged(address)) return;
  // The library is part of the key, so stored values return only to a device of the same library
  // at the same address.
  const DeviceKey key{address, LibraryOfProgId(instance.entry.progId)};
  if (auto device = SimulatedDeviceFor(instance.entry.progId)) {
    if (const auto stored = storedDevices_.find(key); stored != storedDevices_.end()) {
      try {
        device = RestoredDevice(key.second, stored->second);
      } catch (const ProjectFileError& e) {
        throw FrameError(e.what());
      }
    }
    bus_.Plug(address, std::move(*device));
    plugged_.insert(key);
    pluggedFor_[address] = instance.entry.systemTag;
  } else
    console_.Line("note: no simulated device for " + Narrow(instance.entry.progId) + "; address " +
                  std::to_string(address) + " stays empty");
}

// A top-level DTM with channels gets the channel that refuses everything, one without gets the
// simulated channel that all such DTMs share, and a child gets its parent's channel.
com::ComPtr<fdt::IFdtCommunication> CFrameHost::ChannelFor(DtmInstance& instance) {
  if (instance.entry.parentSystemTag.empty()) {
    if (HasChannels(instance)) return noChannel_;
    if (!channel_) channel_ = sim::CSimulatedChannel::Create(bus_, u"dtmframe bus");
    return channel_;
  }
  // The parent needs communication before its channel can carry the child's. This call and
  // SetCommunication climb to the top: for DTM3 under DTM2 under DTM1, the order is DTM1, DTM2,
  // DTM3.
  if (DtmInstance* parent = Find(instance.entry.parentSystemTag)) SetCommunication(*parent);
  auto communication = ParentChannel(instance).As<fdt::IFdtCommunication>();
  if (!communication) throw FrameError(instance.Label() + ": its parent's channel offers no communication");
  return communication;
}

void CFrameHost::SetCommunication(DtmInstance& instance) {
  if (instance.communicationSet) return;
  auto channel = ChannelFor(instance);
  // The device is on the bus before the DTM gets its channel, so even an access made within the
  // call finds it.
  if (!HasChannels(instance)) PlugDevice(instance);
  Require(instance, "IDtm SetCommunication",
          [&](VARIANT_BOOL* ok) { return instance.dtm->SetCommunication(channel.get(), ok); });
  // Set only after the DTM agreed; a throw above leaves it false, so the next call tries again.
  instance.communicationSet = true;
}

// The request only starts the transfer; its outcome arrives at the site under the invoke id and is
// what this returns. After a timeout the communication is released, so a caller has to set it
// again before the next transfer.
bool CFrameHost::Transfer(DtmInstance& instance, bool upload) {
  auto online = instance.dtm.As<fdt::IDtmOnlineParameter>();
  if (!online) throw FrameError(instance.Label() + " offers no IDtmOnlineParameter");
  // The counter keeps ids apart when one DTM transfers twice: the upload of DTM2 at count 7 is
  // upload-DTM2-7.
  const std::u16string invokeId = (upload ? u"upload-" : u"download-") + instance.entry.systemTag + u"-" +
                                  com::FormatDecimal(nextInvokeId_++);
  Require(instance, upload ? "IDtmOnlineParameter UploadRequest" : "IDtmOnlineParameter DownloadRequest",
          [&](VARIANT_BOOL* ok) {
            return upload ? online->UploadRequest(invokeId, u"", ok)
                          : online->DownloadRequest(invokeId, u"", ok);
          });
  const auto ended = [&] { return site_->TransferResult(invokeId).has_value(); };
  const std::string noEnd = instance.Label() + ": no end of the " + (upload ? "upload" : "download") +
                            " within " + std::to_string(options_.timeout.count()) + " ms";
  if (!PumpUntil(ended)) {
    // Released, the DTM runs what it queued before it stops: a transfer that ends meanwhile has the
    // outcome it reports, and makes no access after the release.
    console_.Error("warning: " + noEnd + "; releasing its communication lets it end what it runs");
    ReleaseCommunication(instance);
    if (!ended()) throw TransferNotEnded(noEnd);
  }
  // Both ways here have seen the result, so the optional holds a value.
  return *site_->TransferResult(invokeId);
}

bool CFrameHost::Upload(DtmInstance& instance) {
  return Transfer(instance, true);
}
bool CFrameHost::Download(DtmInstance& instance) {
  return Transfer(instance, false);
}

bool CFrameHost::PumpUntil(const std::function<bool()>& done) {
  return PumpUntil(done, options_.timeout);
}

// Pumps before the first look, so even a timeout of zero runs the queued work once. `done` is
// called again and again and must bear that.
bool CFrameHost::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = timing::Now() + timeout;
  for (;;) {
    PumpApartment();
    if (done()) return true;
    // What came in from another thread since the look above still counts.
    if (timing::Now() >= deadline) return done();
    site_->WaitForChange(kPumpSlice);
  }
}

// Does nothing without communication, so Release can call it at any stage. The DTM is first asked
// to prepare and given time to say it is ready; if it refuses or stays silent, the communication
// is taken away all the same.
void CFrameHost::ReleaseCommunication(DtmInstance& instance) {
  if (!instance.dtm || !instance.communicationSet) return;
  const std::u16string& tag = instance.entry.systemTag;
  // The notice may come within the call itself: the one a release before this left is forgotten first.
  site_->AwaitPreparedToReleaseCommunication(tag);
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (SUCCEEDED(instance.dtm->PrepareToReleaseCommunication(&ok)) && ok != VARIANT_FALSE &&
      !PumpUntil([&] { return site_->IsPreparedToReleaseCommunication(tag); }))
    console_.Error("warning: " + instance.Label() + " did not prepare the release of its communication");
  instance.dtm->ReleaseCommunication(&ok);
  // Lets SetCommunication connect the DTM anew.
  instance.communicationSet = false;
}

// Works on a DTM at any stage of its start, even one never created. It leaves the instance in the
// list; the caller removes it.
void CFrameHost::Release(DtmInstance& instance) {
  const std::u16string& tag = instance.entry.systemTag;
  ReleaseCommunication(instance);
  if (instance.dtm) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    // A DTM that never got the frame (its start failed early) cannot tell it; the pump below still
    // runs its decoupled release.
    ok = VARIANT_FALSE;
    site_->AwaitPreparedToRelease(tag);
    if (SUCCEEDED(instance.dtm->PrepareToRelease(&ok)) && ok != VARIANT_FALSE && instance.environmentSet &&
        !PumpUntil([&] { return site_->IsPreparedToRelease(tag); }))
      console_.Error("warning: " + instance.Label() + " did not prepare its release");
  }
  // What the decoupled release posted runs before the last reference goes.
  PumpApartment();
  // Both pointers refer to the same DTM, so it can go only once both are reset.
  instance.persist.reset();
  instance.dtm.reset();
  // Comes last, so that what the DTM still reports while it goes is known under its tag.
  site_->Forget(tag);
}

void CFrameHost::ReleaseAll() {
  // From the last opened to the first: a child is always opened after its parent, so it is
  // released while the parent's channel still exists.
  while (!instances_.empty()) {
    Release(*instances_.back());
    instances_.pop_back();
  }
  PumpApartment();
  // A DTM let go while it still worked ends on a closing thread of its module, where it may still
  // reach its device: once this returns, no released DTM makes an access any more.
  if (!PumpUntil([] { return com::WaitForModuleClosingThreads(kPumpSlice); }, kClosingLimit))
    console_.Error("warning: a released DTM did not end within " + std::to_string(kClosingLimit.count()) +
                   " ms");
}

}  // namespace frame
