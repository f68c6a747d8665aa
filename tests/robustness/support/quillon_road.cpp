/*
 * Builds and tears down a road from device DTMs through QuillonDTM instances to a driver-server
 * host on a simulated bus. NewQuillon must come first, because NewDevice and Scan reach the bus
 * through the channel of the QuillonDTM they are given. The road owns both kinds of DTM until
 * TakeQuillon hands one out. The host is shared by the whole process, so the constructor resets it
 * and the destructor takes the road's bus away from it again.
 */
#include "robustness/support/quillon_road.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "com/registry.h"
#include "devicedtm/family/exported_variables.h"
#include "dtmbase/apartment.h"
#include "fdt/channel_services.h"
#include "simulator/profiles/krn40_profile.h"
#include "xml/dom.h"

namespace krn::robustness {

namespace {

// Only its address is used, as the first argument of Create.
const char kModuleAnchor = 0;

const std::u16string kQuillonDeviceType =
    u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    u"<fdt:VersionInformation name='Quillon' version='1.00' vendor='Korlen' date='2025-07-21'/>"
    u"</fdt:DtmDeviceType>";

// QuillonDTM's own parent: a communication DTM never uses it.
class NoCommunication : public com::Object<fdt::IFdtCommunication> {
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
  static HRESULT Refuse(VARIANT_BOOL* accepted) {
    // The out value is optional, so a caller that passes null still gets E_NOTIMPL.
    if (accepted) *accepted = VARIANT_FALSE;
    return E_NOTIMPL;
  }
};

// The scan's requester: keeps the one answer it is given.
class ScanAnswer : public com::Object<fdt::IDtmScanEvents> {
 public:
  HRESULT OnScanResponse(const std::u16string&, const std::u16string& response) override {
    std::lock_guard lock(mutex_);
    answer_ = response;
    answered_.notify_all();
    return S_OK;
  }
  std::optional<std::u16string> Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so an answer that came before Wait was called is
    // returned at once. On a timeout answer_ is still empty and the caller gets nullopt.
    answered_.wait_for(lock, timeout, [&] { return answer_.has_value(); });
    return answer_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<std::u16string> answer_;
};

void Require(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

void RegisterDriverServer() {
  // The static runs the registration once per process and keeps its result, so after a failure
  // each later road throws too instead of trying again.
  static const HRESULT registered = [] {
    // The build's module folder unless the environment names another.
    const char* directory = std::getenv("KRN_MODULE_DIR");
    return com::RegisterModule(std::string(directory ? directory : KRN_ROBUSTNESS_MODULE_DIR) +
                               "/QuillonDriverServer.so");
  }();
  Require(registered == S_OK, "the driver-server module could not be registered: " + com::LastModuleError());
}

// The connect-time setting, which is also the time limit of every server call.
void SetConnectTime(QuillonDtm& quillon, std::chrono::milliseconds limit) {
  std::u16string exported;
  // The settings go out as a document, get the one variable added and go back in whole. A limit of
  // 150ms is written as the count 150.
  Require(quillon.GetParameters(u"", &exported) == S_OK, "QuillonDTM did not export its settings");
  xml::Document document;
  Require(document.LoadXml(exported), "QuillonDTM exported no document");
  AddExportedVariable(document, u"ConnectTime", com::FormatDecimal(static_cast<std::int64_t>(limit.count())));
  VARIANT_BOOL ok = VARIANT_FALSE;
  Require(quillon.SetParameters(u"", document.Xml(), &ok) == S_OK && ok, "QuillonDTM refused its settings");
}

}  // namespace

QuillonRoad::QuillonRoad() : frame_(new krn::test::RecordingFrame()) {
  RegisterDriverServer();
  // Clears what an earlier road left in the shared host before this road's bus is attached.
  host_.Reset();
  host_.SetBus(&bus_);
}

QuillonRoad::~QuillonRoad() {
  host_.Reset();  // lets every held server call go
  quillon::CDTMCoreImpl::WaitForEndedInstances();
  // Each device's destructor may still release its communication through its QuillonDTM, so the
  // devices go while quillons_ is intact.
  devices_.clear();
  for (auto& quillon : quillons_) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The instances share one frame and one log, so the count is taken anew for each: with two
    // notices logged, the next instance waits for the third.
    const std::size_t before = frame_->Log().Count("OnPreparedToReleaseCommunication");
    quillon->PrepareToReleaseCommunication(&ok);
    frame_->Log().WaitFor("OnPreparedToReleaseCommunication", before + 1, std::chrono::seconds(20));
    // The notice may have timed out, as its result is not looked at; joining the shutdown keeps
    // ReleaseCommunication behind it in either case.
    quillon->Core().JoinShutdown();
    quillon->ReleaseCommunication(&ok);
    quillon->PrepareToRelease(&ok);
    PumpApartment();
  }
  quillons_.clear();
  PumpApartment();
  quillon::CDTMCoreImpl::WaitForEndedInstances();
  // The host outlives this road and must not keep a pointer to the member bus_.
  host_.SetBus(nullptr);
}

QuillonDtm& QuillonRoad::NewQuillon(const std::u16string& systemTag,
                                    std::chrono::milliseconds callTimeLimit) {
  void* out = nullptr;
  Require(QuillonDtm::Create(&kModuleAnchor, fdt::IDtm::kIid, &out) == S_OK && out, "QuillonDTM not created");
  // The void pointer was made from an IDtm, so it is cast back to IDtm before the step to the full
  // class, which may lie at another address. Attach takes over the reference that Create returned.
  auto quillon = com::ComPtr<QuillonDtm>::Attach(static_cast<QuillonDtm*>(static_cast<fdt::IDtm*>(out)));
  // Stored before the setup steps, so that the road still releases the instance when one of them
  // throws.
  quillons_.push_back(quillon);
  VARIANT_BOOL ok = VARIANT_FALSE;
  Require(static_cast<fdt::IPersistStreamInit&>(*quillon).InitNew() == S_OK &&
              quillon->Environment(systemTag, frame_.get(), &ok) == S_OK && ok &&
              quillon->InitNew(kQuillonDeviceType, &ok) == S_OK && ok && quillon->Config(u"", &ok) == S_OK &&
              ok,
          "a new QuillonDTM could not be set up");
  SetConnectTime(*quillon, callTimeLimit);
  Require(quillon->SetCommunication(Parent().get(), &ok) == S_OK && ok,
          "QuillonDTM refused its communication");
  return *quillon;
}

com::ComPtr<fdt::IFdtCommunication> QuillonRoad::Parent() {
  // One object serves all roads of the process; it holds no state and refuses each request.
  static const auto parent = com::ComPtr<NoCommunication>(new NoCommunication());
  return com::ComPtr<fdt::IFdtCommunication>(parent.get());
}

com::ComPtr<QuillonDtm> QuillonRoad::TakeQuillon(QuillonDtm& quillon) {
  com::ComPtr<QuillonDtm> taken;
  std::erase_if(quillons_, [&](com::ComPtr<QuillonDtm>& held) {
    if (held.get() != &quillon) return false;
    // The reference moves to the caller and the emptied entry is erased, so the destructor does
    // not meet it. A QuillonDTM the road does not hold gives null.
    taken = std::move(held);
    return true;
  });
  return taken;
}

com::ComPtr<fdt::IFdtCommunication> QuillonRoad::ChannelOf(QuillonDtm& quillon) {
  std::vector<com::ComPtr<fdt::IFdtChannel>> channels;
  static_cast<fdt::IDtmChannel&>(quillon).GetChannels(&channels);
  // Takes the first channel; without one the result is null, which NewDevice and Scan both check.
  return channels.empty() ? com::ComPtr<fdt::IFdtCommunication>()
                          : channels.front().As<fdt::IFdtCommunication>();
}

Krn40Instance& QuillonRoad::NewDevice(QuillonDtm& quillon, std::uint8_t address) {
  // The slave must be on the bus before Connect, which waits for it to answer. Address 7 gives the
  // tag KRN40_7.
  bus_.Plug(address, sim::Krn40Profile());
  devices_.push_back(std::make_unique<Krn40Instance>(
      true, u"KRN40_" + com::FormatDecimal(static_cast<std::int64_t>(address))));
  // The reference stays valid when devices_ grows, because the vector moves the owning pointers
  // and not the instances.
  Krn40Instance& device = *devices_.back();
  const auto channel = ChannelOf(quillon);
  Require(channel && device.Connect(*channel, address),
          "the KRN40DTM at " + std::to_string(address) + " did not connect through QuillonDTM");
  return device;
}

std::optional<std::u16string> QuillonRoad::Scan(QuillonDtm& quillon, std::chrono::milliseconds timeout) {
  const auto channel = ChannelOf(quillon);
  const auto scan = channel ? channel.As<fdt::IFdtChannelScan>() : com::ComPtr<fdt::IFdtChannelScan>();
  // Covers both a missing channel and a channel without the scan interface.
  if (!scan) return std::nullopt;
  const auto events = com::ComPtr<ScanAnswer>(new ScanAnswer());
  VARIANT_BOOL accepted = VARIANT_FALSE;
  const std::u16string request =
      u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><ScanRequest scanMode='allAddresses'/></FDT>";
  if (scan->ScanRequest(events.get(), u"scan", request, &accepted) != S_OK || !accepted) return std::nullopt;
  return events->Wait(timeout);
}

}  // namespace krn::robustness
