// What the QuillonDTM tests share: a frame that records what DTMs tell it and finds DTMs by system
// tag, a device-side requester of the channel, a small device DTM with bus information, and a
// fixture that brings QuillonDTM up on the simulated bus behind the driver-server stand-in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "com/object.h"
#include "dtmbase/dtm_core.h"
#include "dtmbase/persistence/bus_information.h"
#include "fdt/channel_services.h"
#include "fdt/dpv1/messages.h"
#include "quillondtm/dtm_core_impl.h"
#include "simulator/bus/simulated_bus.h"
#include "simulator/driverserver/driver_server_host.h"

namespace quillon_test {

using namespace std::chrono_literals;
using QuillonObject = CDTMCore<quillon::CDTMCoreImpl>;

struct ProgressReport {
  std::u16string title;
  short percent = 0;
  bool show = false;
};

class TestFrame
    : public com::Object<fdt::IFdtContainer, fdt::IDtmEvents, fdt::IFdtDialog, fdt::IFdtTopology> {
 public:
  // `parent`: the system tag of the DTM whose channel it is placed below; empty: on the frame's bus.
  void Place(const std::u16string& systemTag, com::ComPtr<fdt::IDtm> dtm, const std::u16string& parent = {});
  // The frame lets go of the DTM: it is no node of its topology any more.
  void Remove(const std::u16string& systemTag);
  // Lets go of every placed DTM on the calling thread. The frame itself may end on a DTM's thread (the
  // last holder of it), where a DTM let go would only be posted to the test's apartment.
  void Clear();
  std::vector<ProgressReport> Progress() const;
  int PreparedToReleaseCount() const;
  bool WaitPreparedToRelease(int count, std::chrono::milliseconds timeout) const;
  int FunctionChangedCount() const;
  std::vector<std::u16string> Dialogs() const;
  // Runs when the frame hears that a release may proceed (before it counts it).
  std::function<void()> onPrepared;

  HRESULT LockDataSet(const std::u16string&, VARIANT_BOOL* granted) override;
  HRESULT UnlockDataSet(const std::u16string&, VARIANT_BOOL* result) override;
  HRESULT SaveRequest(const std::u16string&, VARIANT_BOOL* accepted) override;
  HRESULT OnFunctionChanged(const std::u16string&) override;
  HRESULT OnPreparedToReleaseCommunication(const std::u16string&) override;
  HRESULT OnPreparedToRelease(const std::u16string&) override { return S_OK; }
  HRESULT OnInvokedFunctionFinished(const std::u16string&, VARIANT_BOOL) override { return S_OK; }
  HRESULT OnProgress(const std::u16string&, const std::u16string& title, short percent,
                     VARIANT_BOOL show) override;
  HRESULT OnErrorMessage(const std::u16string&, const std::u16string& message) override;
  // The error messages DTMs sent the frame, in order.
  std::vector<std::u16string> Errors() const;
  HRESULT OnUploadFinished(const std::u16string& invokeId, VARIANT_BOOL success) override;
  // The result of the upload with that invoke id; nullopt when none came in time.
  std::optional<bool> WaitUploadFinished(const std::u16string& invokeId,
                                         std::chrono::milliseconds timeout) const;
  HRESULT OnDownloadFinished(const std::u16string&, VARIANT_BOOL) override { return S_OK; }
  HRESULT OnParameterChanged(const std::u16string&, const std::u16string&) override { return S_OK; }
  HRESULT UserDialog(const std::u16string&, const std::u16string& message, std::u16string* answer) override;
  HRESULT GetDtmForSystemTag(const std::u16string& systemTag, fdt::IDtm** dtm) override;
  HRESULT GetParentNodes(const std::u16string& systemTag, std::u16string* nodes) override;
  HRESULT GetChildNodes(const std::u16string& systemTag, std::u16string* nodes) override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::u16string, com::ComPtr<fdt::IDtm>> dtms_;
  std::map<std::u16string, std::u16string> parents_;  // by system tag: the parent's
  std::vector<ProgressReport> progress_;
  int prepared_ = 0;
  int functionChanged_ = 0;
  std::vector<std::u16string> dialogs_;
  std::vector<std::u16string> errors_;
  std::map<std::u16string, bool> uploads_;
};

// The communication QuillonDTM itself is given: it never uses it.
class NullCommunication : public com::Object<fdt::IFdtCommunication> {
 public:
  HRESULT ConnectRequest(fdt::IFdtCommunicationEvents*, const std::u16string&, const std::u16string&,
                         VARIANT_BOOL* accepted) override;
  HRESULT DisconnectRequest(const std::u16string&, const std::u16string&, VARIANT_BOOL* accepted) override;
  HRESULT TransactionRequest(const std::u16string&, const std::u16string&, VARIANT_BOOL* accepted) override;
  HRESULT Abort(const std::u16string&) override { return S_OK; }
};

// A child DTM's side of the channel: sends DP-V1 requests and collects the answers.
class Requester : public com::Object<fdt::IFdtCommunicationEvents, fdt::IDtmScanEvents> {
 public:
  explicit Requester(com::ComPtr<fdt::IFdtCommunication> channel) : channel_(std::move(channel)) {}

  // Each sends one request; false when the channel did not accept it.
  bool SendConnect(const std::u16string& invokeId, std::uint8_t busAddress, std::uint8_t api = 0);
  bool SendDisconnect(const std::u16string& invokeId, const std::u16string& reference);
  bool SendRead(const std::u16string& invokeId, const std::u16string& reference, std::uint8_t slot,
                std::uint8_t index);
  bool SendWrite(const std::u16string& invokeId, const std::u16string& reference, std::uint8_t slot,
                 std::uint8_t index, const std::u16string& data);
  // The answer to the request; nullopt when none comes in time.
  std::optional<std::u16string> Answer(const std::u16string& invokeId,
                                       std::chrono::milliseconds timeout = 10s);
  std::optional<fdt::dpv1::Message> Message(const std::u16string& invokeId,
                                            std::chrono::milliseconds timeout = 10s);

  // Whole round trips; each fails the test when the answer is not the expected kind.
  std::u16string Connect(std::uint8_t busAddress);  // the communication reference
  std::optional<std::u16string> Read(const std::u16string& reference, std::uint8_t slot, std::uint8_t index);
  bool Write(const std::u16string& reference, std::uint8_t slot, std::uint8_t index,
             const std::u16string& data);
  void Disconnect(const std::u16string& reference);

  HRESULT OnConnectResponse(const std::u16string& invokeId, const std::u16string& response) override;
  HRESULT OnDisconnectResponse(const std::u16string& invokeId, const std::u16string& response) override;
  HRESULT OnTransactionResponse(const std::u16string& invokeId, const std::u16string& response) override;
  HRESULT OnAbort(const std::u16string& reference) override;
  // The references the channel told aborted, once per OnAbort.
  std::vector<std::u16string> Aborts();
  HRESULT OnScanResponse(const std::u16string& invokeId, const std::u16string& response) override;

 private:
  HRESULT Store(const std::u16string& invokeId, const std::u16string& response);
  std::u16string NextId();
  com::ComPtr<fdt::IFdtCommunication> channel_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::u16string, std::u16string> answers_;
  std::vector<std::u16string> aborts_;
  int next_ = 0;
};

// A device DTM as small as the bus addresses need: its bus information in the parameter document.
class TestDeviceCore : public CDTMBase {
 public:
  bool Callback_VerifyDeviceType(CDeviceType& deviceType) override;
  void Callback_InitNew(CDeviceType& deviceType) override;
  std::u16string Callback_GetTag() override { return u"TestDevice"; }
  void Callback_GetParameters(CDTMParameterDocumentImpl& document) override;
  bool Callback_SetParameters(CDTMParameterDocumentImpl& document) override;
  CMasterSlaveBusInfo busInformation;
  std::u16string lastImport;  // the last parameter document it was given
};

inline const std::u16string kQuillonDeviceType =
    u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    u"<fdt:VersionInformation name='Quillon' version='1.00' vendor='Korlen' date='2025-07-21'/>"
    u"</fdt:DtmDeviceType>";
// A scan request for every address.
inline const std::u16string kAllAddresses =
    u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><ScanRequest scanMode='allAddresses'/></FDT>";
inline const std::u16string kTestDeviceType =
    u"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    u"<fdt:VersionInformation name='TestDevice' version='1.00' vendor='Korlen' date='2025-07-21'/>"
    u"</fdt:DtmDeviceType>";

// Where the modules are built (KRN_MODULE_DIR when set).
std::string ModuleDirectory();
// Registers the driver-server module once per process.
void RegisterDriverServer();

// A DTM object of the given core, created as a class factory creates it.
template <class Core>
com::ComPtr<CDTMCore<Core>> CreateDtm() {
  static const char anchor = 0;
  void* out = nullptr;
  EXPECT_EQ(CDTMCore<Core>::Create(&anchor, fdt::IDtm::kIid, &out), S_OK);
  auto* dtm = static_cast<fdt::IDtm*>(out);
  com::ComPtr<CDTMCore<Core>> object(static_cast<CDTMCore<Core>*>(dtm));
  dtm->Release();
  return object;
}

// Takes a new DTM along the frame's road to Configured.
template <class Core>
void MakeNew(CDTMCore<Core>& dtm, TestFrame& frame, const std::u16string& systemTag,
             const std::u16string& deviceType) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(dtm.InitNew(), S_OK);
  ASSERT_EQ(dtm.Environment(systemTag, &frame, &ok), S_OK);
  ASSERT_EQ(dtm.InitNew(deviceType, &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  ASSERT_EQ(dtm.Config(u"", &ok), S_OK);
}

// QuillonDTM instances on a simulated bus with the driver-server stand-in.
class QuillonTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new QuillonDTM, configured; with `communicating` its communication is set.
  com::ComPtr<QuillonObject> NewQuillon(bool communicating = true, const std::u16string& tag = u"Quillon1");
  // The channel of a QuillonDTM as a child reaches it.
  com::ComPtr<fdt::IFdtCommunication> ChannelOf(QuillonObject& quillon);
  com::ComPtr<Requester> RequesterOn(QuillonObject& quillon);
  // Sets a setting through an imported parameter document.
  void ImportSetting(QuillonObject& quillon, const std::u16string& name, const std::u16string& value);
  // A new instance that loaded what the instance saves.
  com::ComPtr<QuillonObject> SavedAndLoaded(QuillonObject& quillon);
  // Prepares the release of the communication and waits until the frame is told.
  void ReleaseCommunication(QuillonObject& quillon);
  std::vector<sim::DriverCall> CallsOf(sim::DriverMethod method) const;

  sim::CSimulatedBus bus;
  sim::CDriverServerHost& host = sim::CDriverServerHost::Instance();
  com::ComPtr<TestFrame> frame;
  com::ComPtr<NullCommunication> parent;
  // Releases a DTM as the frame does (PrepareToRelease, then the decoupled release on this thread).
  static void ReleaseDtm(fdt::IDtm& dtm);
  // Every DTM a test made, released at its end.
  void Own(com::ComPtr<fdt::IDtm> dtm) { owned.push_back(std::move(dtm)); }

  std::vector<com::ComPtr<QuillonObject>> quillons;
  std::vector<com::ComPtr<fdt::IDtm>> owned;

 private:
  int abandonedAtStart_ = 0;  // call threads of earlier tests still inside an abandoned call
};

// A slave with an ident number and the given (slot, index) -> bytes.
sim::CSimulatedSlave Slave(std::uint16_t ident,
                           const std::vector<std::tuple<int, int, com::Bytes>>& parameters);

}  // namespace quillon_test
