// CDeviceDtmCore: the core of a device DTM of the family behind the DTM base library. The base
// library answers the FDT interfaces and calls the core through the hooks of IDTMBaseCallback;
// CDTMCore forwards the control's requests (IUIServices) and the whole-set transfer requests
// (IDtmOnlineParameter) here. What makes one device DTM differ from another comes from its
// identity (the values below: names, data set, pages and transfer rows); a device whose transfers or
// pages need more overrides them.
//
// Threads: hooks and request entries run on the frame's apartment thread; ProcessCommand runs each
// queued command on the instance's worker; a shutdown thread drains that worker during a release of
// the communication. No frame call waits for them: each communication the frame sets has a worker of
// its own, a release closes it at once and lets a shutdown thread finish it, and a release that ends
// after a new communication was set touches nothing of the new one. The object's last release stops
// and joins them (StopThreads) before any destructor of the core begins, on a closing thread of the
// library while one of them may still wait for the device (EndOnOwnThread).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "com/guid.h"
#include "devicedtm/family/block_access.h"
#include "devicedtm/family/command_request.h"
#include "devicedtm/family/data_set_changes.h"
#include "devicedtm/family/data_set_exchange.h"
#include "devicedtm/family/data_set_variable.h"
#include "devicedtm/family/page_engine.h"
#include "devicedtm/family/page_set.h"
#include "devicedtm/family/request_codes.h"
#include "devicedtm/family/state_text.h"
#include "devicedtm/family/whole_set_transfer.h"
#include "devicedtm/family/worker_queue.h"
#include "devicedtm/family/write_generations.h"
#include "devicedtm/family/written_pages.h"
#include "dtmbase/dpv1/communication_provider.h"
#include "dtmbase/dpv1/dpv1_access_synchron.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"
#include "dtmbase/dtm_base.h"
#include "dtmbase/persistence/bus_information.h"
#include "dtmbase/persistence/string_object.h"

// What a device DTM tells the frame and its control about itself. Every text is a static of the
// DTM's library.
struct DeviceDtmIdentity {
  std::u16string_view model;  // device type name, type check and initial tag
  std::u16string_view dtmName;
  std::u16string_view vendor = u"Korlen";
  std::u16string_view dtmVersion;
  std::u16string_view dtmDate;
  std::u16string_view deviceVersion = u"1.00";
  std::u16string_view deviceDate;
  com::GUID classId;
  std::u16string_view controlProgId;  // the control of user-interface functions 1 and 2
  const std::u16string& (*informationTemplate)();
  // Row 0 PVTypeTRD, then the device variables in data-set order.
  const std::vector<DataSetVariable>& (*dataSet)();
  // The one lock of the DTM's library in a process: pages and transfers hold it, nothing else.
  std::mutex& (*accessLock)();
  std::size_t readRequestValues;   // Attribute1 .. AttributeN a read request must carry
  std::size_t writeRequestValues;  // the same for a write request
  std::size_t offlineSaveValues;   // device variables a write 92 sets, from Attribute1 on
  // A language setting publishes the offline functions every time, or only when it loaded a new
  // language or no functions document is loaded yet.
  bool publishFunctionsOnEveryLanguage = false;
  // The base library's library notification 1 (after every state change) is switched on with the
  // defaults of a new instance.
  bool libraryNotification = true;
  // Setting or releasing the communication (Configured <-> CommunicationSet) changes what the DTM
  // can do online, so the frame is told to ask for the functions again.
  bool signalFunctionsOnCommunicationChange = true;
  // The device's pages and its whole-set transfer rows (row k is data-set row k + 1), statics of the
  // library; a core that overrides Pages() and the transfers leaves them null.
  const family::pages::PageSet& (*pages)() = nullptr;
  std::span<const family::TransferRow> (*transferRows)() = nullptr;
};

class CDeviceDtmCore : public CDTMBase {
 public:
  // `identity` outlives every core: it is a static of the DTM's library.
  explicit CDeviceDtmCore(const DeviceDtmIdentity& identity);
  // Stops the threads still running (StopThreads), for a core not destroyed by its object's release.
  ~CDeviceDtmCore() override;

  // Joins the shutdown thread and stops the worker (every queued command runs first); on one of them
  // lets it go instead. Calling it again does nothing.
  void StopThreads() noexcept override;
  // While a thread of the instance still works or its communication is still set: stops the threads,
  // closes the device connection and calls `destroy`, all on a closing thread of the library
  // (dtmbase/closing_threads.h). When no such thread can start, stops the threads and closes the
  // connection on the caller, not waiting for the channel's answer, and answers false: the object
  // then goes at once.
  bool EndOnOwnThread(std::function<void()> destroy) noexcept override;

  // --- Hooks of IDTMBaseCallback (apartment thread; Callback_GetTag from any thread)
  void Callback_SetLanguage(const std::u16string& language) override;
  bool Callback_VerifyDeviceType(CDeviceType& deviceType) override;
  void Callback_GetDtmInformation(CDTMInformationDocumentImpl& document) override;
  CLSID Callback_GetClassId() override;
  void Callback_GetLoggerConfiguration() override;
  void Callback_InitNew(CDeviceType& deviceType) override;
  std::u16string Callback_GetTag() override;
  bool Callback_SetCommunication() override;
  bool Callback_PrepareToReleaseCommunication(bool* completesLater) override;
  bool Callback_InvokeFunction(int functionId, const std::u16string& invokeId, std::u16string& reply,
                               bool* goesOn) override;
  void Callback_GetParameters(CDTMParameterDocumentImpl& document) override;
  bool Callback_SetParameters(CDTMParameterDocumentImpl& document) override;

  // --- Entries forwarded by CDTMCore (apartment thread)
  HRESULT UIWriteRequest(const std::u16string& code, const std::u16string& request,
                         std::u16string* reply) override;
  HRESULT UIReadRequest(const std::u16string& code, const std::u16string& request,
                        std::u16string* reply) override;
  HRESULT RequestDownloadAll(const std::u16string& invokeId, const std::u16string& parameterPath,
                             VARIANT_BOOL* result) override;
  HRESULT RequestUploadAll(const std::u16string& invokeId, const std::u16string& parameterPath,
                           VARIANT_BOOL* result) override;

  // --- Commands, run by the worker
  void ProcessCommand(CommandRequest* command);
  // Page commands: hold the library's lock, run the page of the request's code, then hand the reply
  // to every registered control, a page with the request's id (UIRequest::m_strRequestId); a code
  // without a page, or a device not connected, answers (0, "").
  void ReadBlock(const UIRequest& request);
  void WriteBlock(const UIRequest& request);
  // A write that carries the count its kept bytes were read at, of which another writer wrote a
  // parameter since, is refused whole: nothing goes on the bus, and every control is told
  // (kWriteRefusedReplyCode) which page answers read what was written since. True when refused.
  bool RefuseWrittenSince(const UIRequest& request);
  // Whole-set transfers: each reports its end under `invokeId`, the id of the request that queued
  // it. Unless a device has its own, both hold the library's lock and move the identity's transfer
  // rows in their order.
  // An upload keeps what offline changes gave a text after `offlineChangesSeen`, the count when the
  // frame asked for it.
  virtual void UploadAll(const std::u16string& invokeId, std::uint64_t offlineChangesSeen);
  virtual void DownloadAll(const std::u16string& invokeId);

  // --- Answers given on the caller's thread
  long ReplyOnlineState();
  long GetOfflineViewData();
  long StoreOfflineValues(const UIRequest& request);
  // After an offline save or an import, on read 91 and at the end of an upload: every registered
  // control, not only the one that asked, gets the data set as it now stands (reply `code`), so no
  // offline page saves older values back over it. Replies are queued in the order of the data sets
  // they show, whichever threads send them, and each carries its place in that order (attribute
  // `sequence` of its ViewData, counted from 1) and the id of the save it follows (`requestId`, the
  // save request's own; none for the others), so that a control can drop a reply older than the one
  // its own save produced.
  void SendDataSetToAllControls(long code = family::kOfflineViewReplyCode,
                                const std::u16string& requestId = {});
  // After the DTM wrote the device (or may have): the parameters count as written by `writer` (empty
  // for the DTM's own, a download), and every registered control learns which page answers read them
  // (reply kDeviceWrittenReplyCode), under the id of the write request (empty for a download), so that
  // a control drops what it kept of them and reads them again.
  void DeviceWritten(const family::pages::WrittenParameters& written, const std::u16string& requestId,
                     const std::u16string& writer = {});

  // Hands the functions document of the state the instance is in (online while connected, else
  // offline) to the function manager and tells the frame.
  void PublishStateFunctions();

  // The page list document of this DTM (page_list.h): the pages it runs and the codes it answers
  // itself.
  std::u16string PageList() const;

  // --- What the device operations and tests reach
  const DeviceDtmIdentity& Identity() const { return m_identity; }
  // Row `row` of the data-set table: 0 is PVTypeTRD, then the device variables in table order.
  CStringObject& DataSetVariable(std::size_t row) { return Variables()[row]; }
  std::span<CStringObject> Variables() { return {m_dtmVariables.get(), m_identity.dataSet().size()}; }
  CProfibusPAUtilities& PAUtilities() { return m_oPAUtilities; }
  CMasterSlaveBusInfo& BusInformation() { return m_oBusInformation; }
  // The data set with its marks of what differs from the device.
  family::DataSetChanges Changes();
  // What the whole-set transfers run on: this core, its connection and its data set.
  family::TransferTarget WholeSetTarget() { return {*this, m_oPAUtilities, Changes()}; }
  std::u16string GetStateText() const { return m_bstrStateText.Get(); }

  // Test switch: while set, the shutdown thread cannot be created, as when the system has no thread
  // left to give.
  static void FailShutdownThreadForTests(bool fail);

  // The device DTM's pages, which ReadBlock and WriteBlock run on their side's page-access object:
  // the identity's unless a device builds its own. It outlives the worker: a static of the library,
  // or a member of a core whose threads stop (at the object's last release) before it goes.
  virtual const family::pages::PageSet& Pages() const { return m_identity.pages(); }

 private:
  DataSetView DataSet() { return {m_identity.dataSet(), Variables()}; }
  void Connect();
  bool PostCommand(CommandRequest command);
  void RunCommand(CommandRequest& command);
  // One information entry on a command the frame's release of the DTM cut short: `what` follows
  // the command's name; the detail is its invoke id or page code.
  void LogReleased(const CommandRequest& command, const std::u16string& what);
  using Worker = CWorkerQueue<CDeviceDtmCore, CommandRequest>;
  // One release of the communication: which communication it was begun for, and whether it has ended.
  class ReleaseRun {
   public:
    ReleaseRun(std::uint64_t communication, std::uint64_t setsBefore)
        : m_nCommunication(communication), m_nSetsBefore(setsBefore) {}
    std::uint64_t Communication() const { return m_nCommunication; }
    // The frame's sets of the communication counted when the release began (CommunicationsSet).
    std::uint64_t SetsBefore() const { return m_nSetsBefore; }
    bool HasEnded() const;
    // True until the release begins to tell the frame that it is prepared (or ends without telling):
    // a second request meanwhile is answered by that one notice.
    bool WillTell() const;
    void BeginTelling();
    void Wait() const;
    void End();

   private:
    const std::uint64_t m_nCommunication;
    const std::uint64_t m_nSetsBefore;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_ended;
    bool m_bTelling = false;
    bool m_bEnded = false;
  };
  struct ShutdownThread {
    std::shared_ptr<ReleaseRun> run;
    std::thread thread;
  };
  // The release's work, on the shutdown thread or, without one, on the caller's: waits for the release
  // before it, drains the closed worker (every queued command runs first) and closes the device
  // connection; unless a new communication was set meanwhile it then lets go of the channel and, with
  // `notify`, tells the frame. Ends `run` last.
  void RunRelease(ReleaseRun& run, std::shared_ptr<ReleaseRun> previous, Worker::Closed& worker,
                  bool notify) noexcept;
  // Whether the frame still waits for the notice of `run`: no communication was set (nor begun to
  // be set) since it began.
  bool IsAwaited(const ReleaseRun& run);
  static void EndThread(std::thread& thread) noexcept;
  void SetConnectedWhenOpen();
  HRESULT RequestTransfer(CommandKind kind, const std::u16string& invokeId, VARIANT_BOOL* result);

  // Tells the frame of a change between Configured and CommunicationSet; registered only when the
  // identity asks for it. A member, not a base, so that a derived core may observe states itself.
  class CommunicationStateObserver : public IStateObserver {
   public:
    explicit CommunicationStateObserver(CDTMBase& core) : m_core(core) {}
    void OnStateChanged(DtmState left, DtmState entered, const std::u16string& detail) override;

   private:
    CDTMBase& m_core;
  };

  const DeviceDtmIdentity& m_identity;
  CommunicationStateObserver m_communicationObserver{*this};
  Worker m_oCommandQueue{true, 1};
  CCommunicationProvider m_oCommunicationProvider;
  CDPV1AccessSynchron m_oDPV1Access;
  CProfibusPAUtilities m_oPAUtilities;
  CMasterSlaveBusInfo m_oBusInformation;
  family::BlockAccess m_oReadAccess;
  family::BlockAccess m_oWriteAccess;
  CStringObject m_oTag;
  CStateText m_bstrStateText;
  std::unique_ptr<CStringObject[]> m_dtmVariables;  // one per row of the data-set table
  family::OfflineChangeCount m_offlineChanges;      // guarded by the data set's hold
  family::WriteGenerations m_generations;           // when each parameter was last written
  std::uint64_t m_nDataSetReplies = 0;              // data-set replies sent; guarded by the data set's hold

  std::mutex m_functionsLock;  // a state's functions document is chosen and set as one step
  // Guards what follows, and orders the worker's closing and opening with the state text.
  std::mutex m_lifecycleLock;
  std::uint64_t m_nCommunication = 0;            // counts the communications set, one worker each
  std::shared_ptr<ReleaseRun> m_lastRelease;     // the release begun last
  std::shared_ptr<ReleaseRun> m_awaitedRelease;  // the one the current communication's connect waits for
  std::vector<ShutdownThread> m_shutdownThreads;
};
